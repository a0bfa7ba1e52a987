#pragma once
// The find and replace dialog "検索" over the list window's body. Not modal and above
// all windows; it works on the body it was opened for and does nothing once that body
// is gone.

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include "BodyFinder.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace editing {

class KensakuForm : public QWidget {
    Q_OBJECT
  public:
    explicit KensakuForm(QPlainTextEdit* body);

    void Command1_Click();  // "検索"
    void Command2_Click();  // "置換"
    void Command3_Click();  // "キャンセル"
    void Command4_Click();  // "次を検索"

    int foundPosition() const { return finder_.foundPosition(); }
    QPlainTextEdit* body() const { return body_; }
    void setBody(QPlainTextEdit* body) { body_ = body; }

    QLabel* Label1;
    QLineEdit* Text1;
    QLabel* Label2;
    QLineEdit* Text2;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command4;
    QPushButton* Command3;

  private:
    void selectFound();

    QPointer<QPlainTextEdit> body_;
    BodyFinder finder_;
};

// The open dialog, or nullptr when it is closed.
KensakuForm* openKensakuForm();

}  // namespace editing
