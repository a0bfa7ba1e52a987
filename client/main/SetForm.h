#pragma once
// The settings window: the account, the login and the receiving and sending
// options. The options that receiving, the automatic check and sending follow are
// kept in the client state; the window's boxes show them.

#include "forms/Form.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

class SetForm : public forms::Form {
    Q_OBJECT
  public:
    SetForm();

    // The account values of this run in the account boxes.
    void ShowAccount();
    void load() override;
    void unload() override;

    QTabWidget* SSTab1 = nullptr;
    // "迷惑、その他"
    QPushButton* Command4 = nullptr;  // nuisance keywords
    QCheckBox* Check1 = nullptr;      // keep no sent history
    QCheckBox* Check2 = nullptr;      // hang up after receiving
    QLineEdit* Text6 = nullptr;       // check interval, minutes
    QCheckBox* Check4 = nullptr;      // show the main window on new mail
    // "サーバー設定"
    QLineEdit* SmtpText = nullptr;
    QLineEdit* Pop3Text = nullptr;
    QLineEdit* MailText = nullptr;
    QCheckBox* ApopCheck = nullptr;
    QCheckBox* SmtpAuthCheck = nullptr;
    QPushButton* OkCommand = nullptr;      // "設定"
    QPushButton* CancelCommand = nullptr;  // "中止"
    // "ID,PASS"
    QLineEdit* IdText = nullptr;
    QLineEdit* PassText = nullptr;
    QCheckBox* Check3 = nullptr;      // save the login
    QPushButton* Command6 = nullptr;  // "OK"
    QPushButton* Command5 = nullptr;  // "Cansel"
    QLineEdit* Text2 = nullptr;       // sender display name
    QLineEdit* Text3 = nullptr;       // VIP sender address

    void OkCommand_Click();
    void Command6_Click();

    // The minutes between automatic checks that the interval box puts in force, 0 for
    // none: the automatic check and the hang-up switch both follow it.
    int checkInterval() const;

    // The login the receive uses, shown in the "ID,PASS" boxes.
    void showLogin(const QString& user, const QString& password);

    // The stored options into the client state: the window's load, and again when it
    // closes.
    static void readStoredOptions();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Check2_Click();
    void Text6_Change();

    // A saved password in the encrypted form, read into PassText when the window first
    // shows: the start creates this window and loads no cryptography for it.
    QString passwordToRecover_;
};

namespace forms {
SetForm* setForm();
bool setFormExists();
}  // namespace forms
