#pragma once
// The start-up password prompt: the main window stays hidden until the stored
// password is given; "Cansel" or the close box ends the program.

#include "forms/Form.h"

class QLineEdit;
class QPushButton;

class KidouForm : public forms::Form {
    Q_OBJECT
  public:
    KidouForm();
    void load() override;
    void unload() override;

    QLineEdit* Text1 = nullptr;       // the password typed
    QPushButton* Command1 = nullptr;  // "OK"
    QPushButton* Command2 = nullptr;  // "Cansel"

    void Command1_Click();

  signals:
    // The right password was given: the main window may show.
    void passwordAccepted();
};

namespace forms {
KidouForm* kidouForm();
bool kidouFormExists();
}  // namespace forms
