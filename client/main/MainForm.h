#pragma once
// The client's main window. Loading it is the client's start-up; unloading it ends the
// process.

#include "forms/Form.h"

class MainForm : public forms::Form {
    Q_OBJECT
public:
    MainForm();

    void load() override;
    void unload() override;
};

namespace forms {
MainForm* mainForm();
bool mainFormExists();
}  // namespace forms
