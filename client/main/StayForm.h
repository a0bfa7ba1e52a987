#pragma once
// The standby page's choice: which of the five pages the main window shows while it
// waits (Stay.ini).

#include "PageChoiceForm.h"

class StayForm : public PageChoiceForm {
    Q_OBJECT
  public:
    StayForm();
};

namespace forms {
StayForm* stayForm();
bool stayFormExists();
}  // namespace forms
