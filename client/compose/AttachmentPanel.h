#pragma once
// The attachment controls of the compose and the reply window, shared by both: the
// attach, add, cancel and show-or-hide buttons with the attachment text in one strip,
// and the name list List2, which the window places where it likes (it is created on the
// window's client area, not in the strip, so that it may lie over the body). The logic
// lives in AttachmentList; this strip only forwards clicks and mirrors the list.

#include <QList>
#include <QStringList>
#include <QWidget>

#include "AttachmentList.h"

class QLineEdit;
class QListWidget;
class QPushButton;

class AttachmentPanel : public QWidget {
    Q_OBJECT
  public:
    // Which window hosts the strip: the captions and the show-or-hide button's name
    // differ, and each window has a press count of its own.
    enum class Host { Compose, Reply };

    // listParent holds the name list (the window's client area); parent the strip.
    AttachmentPanel(Host host, QWidget* listParent, QWidget* parent = nullptr);

    // What the send hands to the mail layer.
    QStringList paths() const { return list_.paths(); }
    // The attachment text as shown in AttachText.
    QString attachmentText() const { return list_.text(); }
    const compose::AttachmentList& list() const { return list_; }
    // Before a send: the first attachment that can no longer be read, as a failure.
    platform::Status checkAll() const { return list_.checkAll(); }

    // The buttons' clicks, callable as operations of the window.
    void AttachCommand_Click();  // attach the first file
    void Command9_Click();       // add a further file
    void Command10_Click();      // cancel every attachment
    void ToggleList_Click();     // Command16 (compose) or Command6 (reply): the name list

    // The compose window's load: add button disabled, name list hidden; attach and
    // cancel enabled. The reply window's load: name list hidden, every button enabled.
    void resetForLoad();
    // The compose window's clear and its hold: no attachments, name list emptied and
    // hidden, add and cancel disabled, attach enabled.
    void clearAll();
    // The compose send, before sending: add disabled, name list hidden, attach enabled.
    void prepareForSend();
    // After the compose send, and the reply window's hold: the attachment text is
    // emptied and the attach button enabled; the name list keeps its rows.
    void dropPaths();

    // The press count of the show-or-hide button, program-wide per host; tests start
    // from a fresh program.
    static int togglePresses(Host host);
    static void resetTogglePresses();

    QPushButton* AttachCommand;  // 添付File (compose) / 添付 (reply)
    QPushButton* Command9;       // 追加
    QPushButton* Command10;      // 取り消し
    QPushButton* ListToggle;     // Command16 (compose) / Command6 (reply): リスト
    QLineEdit* AttachText;       // the paths joined by commas, read only
    QListWidget* List2;          // the titles, on listParent

    QSize sizeHint() const override;
    // The four buttons and the least room for the path text.
    QSize minimumSizeHint() const override;
    // Its controls in the order Tab takes them: the buttons left to right, then the path.
    QList<QWidget*> tabOrder() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Asks the file dialog; the choice, or an empty text when cancelled.
    QString chooseFile();
    void showRefusal(const platform::Status& status);
    void mirror();

    Host host_;
    compose::AttachmentList list_;
};
