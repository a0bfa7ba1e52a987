/*
 * Sets up the standby page's chooser by handing PageChoiceForm a title, two numbers and a settings
 * key; both accessors share one function-local slot.
 */
#include "StayForm.h"

namespace {

forms::FormSlot<StayForm>& slot() {
    static forms::FormSlot<StayForm> s;
    return s;
}

}  // namespace

namespace forms {
StayForm* stayForm() { return slot().get(); }
bool stayFormExists() { return slot().exists(); }
}  // namespace forms

StayForm::StayForm()
    : PageChoiceForm(QStringLiteral("待ち受け用フラッシュ"), 4245, 840,
                     settings::keys::standbyPage) {
    setObjectName(QStringLiteral("StayForm"));
}
