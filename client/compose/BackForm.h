#pragma once
// The reply window: the list window's reply command fills it with the shown mail's
// subject, sender and body; the user edits and sends the reply, holds it in the reply
// hold box, recalls a held text into the body, or attaches files. Only its font size
// and its size (NUMBER6, NUMBER19, NUMBER20) and the hold box outlive a close.

#include <QList>
#include <memory>

#include "ComposeSend.h"
#include "forms/Form.h"

namespace editing {
class EditorCommands;
}

class AttachmentPanel;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPalette;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QToolBar;

class BackForm : public forms::Form {
    Q_OBJECT
  public:
    BackForm();
    ~BackForm() override;

    void load() override;
    // Not while a send runs: the send ends by closing the window itself.
    bool queryUnload() override { return !sending_; }
    void unload() override;

    // The buttons, callable as the menu entries call them.
    void Command2_Click();   // send
    void Command3_Click();   // close without sending
    void Command7_Click();   // shows or hides the hold panel
    void Command13_Click();  // hold
    void Command14_Click();  // list the held replies
    void Command15_Click();  // delete the picked held reply
    void Command16_Click();  // hide the held list
    void Command17_Click();  // held list small
    void Command18_Click();  // held list large
    void List1_Click();      // recall into the body
    void HScroll1_Change();  // font size

    // The list window's reply: subject, recipient and the mail's body.
    void fillReply(const QString& subject, const QString& to, const QString& body);
    // Text put in at the body's caret (the emoticon palette's).
    void insertIntoBody(const QString& text);
    // A send pressed during a receive, to run when the receive ends.
    bool sendWaits() const { return sendWaiting_; }

    QMenuBar* menuBar() const { return menuBar_; }
    QAction* action(const QString& name) const;
    QWidget* clientArea() const { return client_; }

    QFrame* Picture1;        // toolbar strip
    QToolBar* tbToolBar;     // the editor keys
    QPushButton* Command12;  // HELP
    QPushButton* Command2;   // 送信
    QPushButton* Command3;   // 送信中止
    QPushButton* Command1;   // 絵文字
    QPushButton* Command7;   // 下書き
    QFrame* Picture6;        // hold panel
    QPushButton* Command13;  // 保存
    QPushButton* Command14;  // 呼出
    QPushButton* Command15;  // 削除
    QLabel* Label1_2;        // 文字Size
    QLineEdit* Text10;
    QScrollBar* HScroll1;
    QList<QFrame*> Picture2;  // the label strips 宛先, 題名, 添付File
    QLineEdit* ToText;
    QLineEdit* SubjectText;
    AttachmentPanel* attachments;
    QPlainTextEdit* rtfEd;
    QPlainTextEdit* Text3;  // help box
    QFrame* Picture3;       // placeholder of the held list
    QLabel* Label3;
    QFrame* Picture5;        // held list panel
    QPushButton* Command18;  // 画面大
    QPushButton* Command17;  // 画面小
    QPushButton* Command16;  // 消去
    QLabel* Label4_0;        // 保留メール
    QLabel* Label4_1;        // 件数
    QLineEdit* Text1;        // row count
    QListWidget* List1;
    QLineEdit* Text2;  // row-picked flag
    QLineEdit* Text4;  // the body's plain text at the last send or hold

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildControls();
    void buildMenus();
    void connectControls();
    void arrange();
    void hoverOver(QWidget* w);
    void fillHeldList();
    void runSend();
    // The send put off by a press during a receive session, once the session has ended;
    // the send button gets back the look and caption it had at the press.
    void sendAfterSession(const QPalette& look, const QString& caption);

    QMenuBar* menuBar_;
    std::unique_ptr<editing::EditorCommands> editor_;  // the editor over rtfEd
    QWidget* client_;
    bool sending_ = false;
    // A press during a receive session put the send off until the session ends; the
    // send button says so meanwhile.
    bool sendWaiting_ = false;
    // A reply whose end went without an answer is not sent again unasked.
    compose::SendRetry retry_;
};

namespace forms {
BackForm* backForm();
bool backFormExists();
}  // namespace forms
