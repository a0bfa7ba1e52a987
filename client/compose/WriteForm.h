#pragma once
// The compose window: recipient, subject, greeting, fortune switch, attachments and the
// body, with a right-hand panel listing the address book's names for picking and the
// bulk send. The Cc window, the subject list and the send work on its controls. Every
// send and its stop button unload it; the next showing loads it afresh, so only its
// font size and its size (NUMBER5, NUMBER23, NUMBER24) carry over.

#include <QList>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "ComposeSend.h"
#include "forms/Form.h"

namespace editing {
class EditorCommands;
}

class AttachmentPanel;
class CcForm;
class GreetingBox;
class QAction;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QToolBar;
class SubjectList;

namespace compose {
class SubjectRegistry;

// The number of clicks on the address-list button since the program started: odd
// counts open the list, even ones close it, and the alternation goes on from one
// composition to the next.
extern std::int16_t AddressPanelToggle;
}  // namespace compose

class WriteForm : public forms::Form {
    Q_OBJECT
  public:
    WriteForm();
    ~WriteForm() override;

    void load() override;
    // Not while a send runs: the send ends by closing the window itself.
    bool queryUnload() override { return !sending_; }
    void unload() override;

    // What List1 shows: the address book (0), held mails (10), or 1000 after the load
    // and the unload while it still shows the address book.
    static constexpr std::int16_t kListAddresses = 0;
    static constexpr std::int16_t kListHeld = 10;
    static constexpr std::int16_t kListLoaded = 1000;
    std::int16_t ComposeListMode = kListLoaded;
    // Row r of List1 shows record ListRecordMap[r]; one spare element at the end.
    QList<std::int16_t> ListRecordMap;

    // The buttons, callable as the menu entries call them.
    void Command1_Click();   // send
    void Command3_Click();   // stop: closes the Cc window, then this window
    void Command5_Click();   // opens or closes the address list
    void Command11_Click();  // clear
    void Command7_Click();   // shows or hides the hold panel
    void Command13_Click();  // hold
    void Command14_Click();  // list the held mails
    void Command15_Click();  // delete the picked held mail
    void Command17_Click();  // List1 between the address book and the held mails
    void HScroll1_Change();  // font size
    void Option2_Click();    // bulk send on, after asking
    void Option1_Click();    // bulk send off
    void Label5_Click();     // Cc mode, addresses typed in the Cc window
    void Label6_Click();     // Cc mode, addresses picked in List1
    // A press on List1 (any button): the picked address goes into the To box, and in Cc
    // mode onto the Cc list.
    void List1_MouseDown();

    // The Cc window's unload: the To box is normal again and List1 takes picks.
    void CcWindowClosed();
    // Text put in at the body's caret (the emoticon palette's).
    void insertIntoBody(const QString& text);
    // A send pressed during a receive, to run when the receive ends.
    bool sendWaits() const { return sendWaiting_; }

    QMenuBar* menuBar() const { return menuBar_; }
    QAction* action(const QString& name) const;
    compose::SubjectRegistry& subjectRegistry() const { return *subjects_; }
    // Where the body begins and the status line ends, for the layout's tests.
    QWidget* clientArea() const { return client_; }

    // Command row.
    QPushButton* Command1;   // 送信
    QPushButton* Command3;   // 送信中止
    QPushButton* Command5;   // アドレス
    QPushButton* Command8;   // 絵文字
    QPushButton* Command7;   // 下書き
    QPushButton* Command11;  // クリア
    QPushButton* Command12;  // HELP
    // Header fields: the strips Picture2 0 to 6 and what they hold.
    QList<QFrame*> Picture2;
    QList<QLabel*> Label2;  // 宛先, 件名, 首記例, 占い添付, Cc
    QPlainTextEdit* ToText;
    QLineEdit* SubjectText;
    SubjectList* List3;
    QPushButton* Command6;   // 登録
    QPushButton* Command18;  // 削除
    GreetingBox* Combo1;     // greeting phrases
    QCheckBox* Check1;       // fortune
    QLabel* Label5;          // 手動で入力
    QLabel* Label6;          // アドレス帳から入力
    // Attachments: AttachCommand, Command9, Command10, Command16, AttachText and List2.
    AttachmentPanel* attachments;
    // Font size.
    QFrame* Picture4;
    QScrollBar* HScroll1;
    QLineEdit* Text10;
    QLabel* Label8;  // 文字Size
    // Body, status line, help box, pick flag.
    QToolBar* tbToolBar;  // the editor keys
    QPlainTextEdit* rtfEd;
    QFrame* Picture6;
    QLabel* Label7;
    QPlainTextEdit* Text14;
    QLineEdit* Text2;
    // Right-hand panel.
    QFrame* Picture5;
    QPushButton* Command17;
    QLabel* Label3;  // アドレス帳
    QLabel* Label4;  // 件数
    QLineEdit* Text1;
    QListWidget* List1;
    QGroupBox* Frame4;
    QRadioButton* Option2;  // 一括送信
    QRadioButton* Option1;  // 取消
    // Hold panel, hidden until the hold box shows it.
    QFrame* Picture3;
    QPushButton* Command13;  // 保存
    QPushButton* Command14;  // 呼出
    QPushButton* Command15;  // 削除

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Ends Cc mode here when the Cc window unloads.
    void followCcWindow(CcForm* cc);
    void buildControls();
    void buildPanel();
    void buildMenus();
    void connectControls();
    void arrange();
    void fitStatusLine();
    void hoverOver(QWidget* w);
    void showHelp(const QString& text);
    void ccLabelsLook(QLabel* hot);
    void fillAddressList();
    void untickBulk();
    void toBoxNormal();
    void toBoxLocked();
    void setListBackground(const QColor& colour);
    void runSend();
    // The send put off by a press during a receive session, once the session has ended.
    void sendAfterSession();
    void forgetEarlierSends();
    void fillHeldList();
    void recallHeld();

    QMenuBar* menuBar_;
    std::unique_ptr<editing::EditorCommands> editor_;  // the editor over rtfEd
    QWidget* client_;
    QButtonGroup* bulkGroup_;
    std::unique_ptr<compose::SubjectRegistry> subjects_;
    bool sending_ = false;
    // A press during a receive session put the send off until the session ends.
    bool sendWaiting_ = false;
    // What earlier presses for this mail reached, so that the next press sends only to
    // the others, and to the unconfirmed ones only when the user says so.
    compose::SendRetry retry_;
};

namespace forms {
WriteForm* writeForm();
bool writeFormExists();
}  // namespace forms
