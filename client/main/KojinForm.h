#pragma once
// Setting the start-up password, which holds from the next start.

#include "forms/Form.h"

class QLineEdit;
class QPushButton;

class KojinForm : public forms::Form {
    Q_OBJECT
  public:
    KojinForm();
    void load() override;

    QLineEdit* Text1 = nullptr;       // the new password
    QLineEdit* Text2 = nullptr;       // the same again
    QPushButton* Command1 = nullptr;  // "OK"
    QPushButton* Command2 = nullptr;  // "Cansel"

    void Command1_Click();
    void Command2_Click();
};

namespace forms {
KojinForm* kojinForm();
bool kojinFormExists();
}  // namespace forms
