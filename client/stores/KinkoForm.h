#pragma once
// Putting the mail shown in the list window into one of the three vaults: the list
// window opens this window and makes the move it is asked for.

#include "MailStore.h"
#include "forms/Form.h"

class QLineEdit;
class QPushButton;

class KinkoForm : public forms::Form {
    Q_OBJECT
  public:
    KinkoForm();
    void load() override;

    QPushButton* Command1 = nullptr;  // gold
    QPushButton* Command4 = nullptr;  // silver
    QPushButton* Command5 = nullptr;  // bronze
    QLineEdit* Text1 = nullptr;       // gold count
    QLineEdit* Text2 = nullptr;       // silver count
    QLineEdit* Text3 = nullptr;       // bronze count

    // Asks the list window that opened this window to move its shown mail into the
    // vault.
    void MoveToVault(stores::Store vault);

  signals:
    void vaultChosen(stores::Store vault);
};

namespace forms {
KinkoForm* kinkoForm();
bool kinkoFormExists();
}  // namespace forms
