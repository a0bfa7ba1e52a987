/*
 * Sets up the page-choice base class for the newMailPage setting and hands out the form through
 * one slot, created on first use.
 */
#include "FlashForm.h"

namespace {

forms::FormSlot<FlashForm>& slot() {
    static forms::FormSlot<FlashForm> s;
    return s;
}

}  // namespace

namespace forms {
FlashForm* flashForm() { return slot().get(); }
bool flashFormExists() { return slot().exists(); }
}  // namespace forms

FlashForm::FlashForm()
    : PageChoiceForm(QStringLiteral("イベントの選択"), 4230, 840, settings::keys::newMailPage) {
    setObjectName(QStringLiteral("FlashForm"));
}
