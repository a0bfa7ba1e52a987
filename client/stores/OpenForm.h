#pragma once
// The open-a-vault window: how many mails each of the three vaults holds, and a button
// that opens each in the list window. It stays open beside the list; while a vault is
// shown there, the list keeps that vault's count here up to date.

#include "MailStore.h"
#include "forms/Form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class OpenForm : public forms::Form {
    Q_OBJECT
  public:
    OpenForm();

    // Counts the three vaults (a missing vault is created empty) and colours the buttons.
    void load() override;

    void Command1_Click();  // the gold vault
    void Command4_Click();  // the silver vault
    void Command5_Click();  // the bronze vault
    // A vault's count as the list window shows it while it lists that vault.
    void showVaultCount(stores::Store vault, const QString& count);

    QGroupBox* Frame1 = nullptr;      // "金庫"
    QPushButton* Command1 = nullptr;  // "金の金庫を開く"
    QPushButton* Command4 = nullptr;  // "銀の金庫を開く"
    QPushButton* Command5 = nullptr;  // "銅の金庫を開く"
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text1 = nullptr;  // the gold vault's count
    QLineEdit* Text2 = nullptr;  // the silver vault's count
    QLineEdit* Text3 = nullptr;  // the bronze vault's count

  private:
    // The list window opens this window and writes its counts; the vault is opened there
    // through the window links, so that the two do not call each other.
    void openVault(stores::Store vault);
};

namespace forms {
OpenForm* openForm();
bool openFormExists();
}  // namespace forms
