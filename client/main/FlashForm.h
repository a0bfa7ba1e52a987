#pragma once
// The new-mail page's choice: which of the five pages of folder Flash the main window
// shows after mail arrived (Flash.ini).

#include "PageChoiceForm.h"

class FlashForm : public PageChoiceForm {
    Q_OBJECT
  public:
    FlashForm();
};

namespace forms {
FlashForm* flashForm();
bool flashFormExists();
}  // namespace forms
