// The compose window's hold box: mails put aside in kvldata10.data, listed in List1
// instead of the address book while the list mode is held mails.

#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "HeldBox.h"
#include "HeldPanel.h"
#include "MailStore.h"
#include "WindowLinks.h"
#include "WriteForm.h"
#include "forms/Placement.h"
#include "services.h"

using namespace Qt::StringLiterals;

namespace {

const QColor kHeldList(206, 240, 244);
const QColor kHeldCaption(255, 255, 0);
const QColor kAddressCaption(192, 192, 192);
constexpr int kOpenWidth = 9700;

// Built anew on each call over the same two controls, so the form keeps no panel object between
// operations.
compose::HeldPanel heldMails(WriteForm* f) {
    return compose::HeldPanel(stores::Store::HeldMail, f->List1, f->Text1);
}

}  // namespace

void WriteForm::fillHeldList() {
    List1->clear();
    // The address rows' record numbers go, leaving just the spare end element, since List1 no
    // longer shows address records.
    ListRecordMap = {0};
    heldMails(this).relist();
}

// isHidden reads the panel's own flag, so the toggle works even while the window itself is not on
// screen; isVisible would be false then.
void WriteForm::Command7_Click() { Picture3->setVisible(Picture3->isHidden()); }

void WriteForm::Command13_Click() {
    Text2->clear();
    // The subject is checked first, so the user is not asked to agree when that check fails.
    if (!compose::HeldPanel::subjectGiven(SubjectText->text()) ||
        !compose::HeldPanel::agreeToHold())
        return;
    if (!heldMails(this).hold({ToText->toPlainText(), SubjectText->text(), rtfEd->toPlainText()}))
        return;
    // Reached only once the hold has succeeded: a refusal or failure above leaves the composed
    // text in place.
    Command14_Click();
    Command11_Click();
    setListBackground(kHeldList);
}

void WriteForm::Command14_Click() {
    Text2->clear();
    ComposeListMode = kListHeld;
    setListBackground(kHeldList);
    // The width is set before centring because the position is worked out from it: on a screen
    // 28800 twips wide, a 9700 wide window goes to (28800 - 9700) / 2 = 9550.
    setOuterSizeTwips(kOpenWidth, outerHeightTwips());
    if (const QScreen* screen =
            this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const int screenW = forms::pxToTwips(area.width());
        const int screenH = forms::pxToTwips(area.height());
        moveTwips((screenW - outerWidthTwips()) / 2, (screenH - outerHeightTwips()) / 2);
    }
    fillHeldList();
    // The caption doubles as state: Command17_Click compares it to choose the list, so it names
    // what the next press brings up.
    Command17->setText(u"アドレス呼出"_s);
    forms::setColour(Command17, QPalette::Button, kHeldCaption);
}

void WriteForm::recallHeld() {
    const std::optional<compose::HeldMail> held = heldMails(this).picked();
    // With no mail picked, the fields and the record of earlier sends stay as they are.
    if (!held) return;
    // Another mail: nobody has it from an earlier press.
    forgetEarlierSends();
    ToText->setPlainText(held->to);
    SubjectText->setText(held->subject);
    rtfEd->setPlainText(held->body);
}

void WriteForm::Command15_Click() {
    if (ComposeListMode == kListHeld) {
        // If nothing is deleted, the composed text and the list stay untouched.
        if (!heldMails(this).deletePicked(Text2, rtfEd)) return;
        ToText->clear();
        SubjectText->clear();
        rtfEd->clear();
        fillHeldList();
    }
    Text2->clear();
    Command17->setText(u"アドレス呼出"_s);
}

void WriteForm::Command17_Click() {
    // This text must match the one set below exactly, or the switch back to held mails stops
    // working.
    if (Command17->text() == u"保留分呼出"_s) {
        forms::setColour(Command17, QPalette::Button, kHeldCaption);
        Command17->setText(u"アドレス呼出"_s);
        setListBackground(kHeldList);
        ComposeListMode = kListHeld;
        fillHeldList();
        return;
    }
    Command17->setText(u"保留分呼出"_s);
    forms::setColour(Command17, QPalette::Button, kAddressCaption);
    setListBackground(Qt::white);
    ComposeListMode = kListAddresses;
    fillAddressList();
}
