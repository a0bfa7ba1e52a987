#pragma once
// Putting the mail shown in the list window into one of the three vaults.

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

    // Moves the mail shown in the list window into the vault, after asking.
    void MoveToVault(stores::Store vault);
};

namespace forms {
KinkoForm* kinkoForm();
bool kinkoFormExists();
}  // namespace forms
