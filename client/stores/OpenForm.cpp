/*
 * Shows a small fixed-size window with a button and a record count for each of three vaults, and
 * opens the chosen vault in the list. The constructor builds the widgets, their tab order and the
 * click connections; load() then centres the window, fills in the counts and colours the buttons.
 * The counts are a snapshot, which stays until load() runs again or showVaultCount() overwrites a
 * box.
 */
#include "OpenForm.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "MailStore.h"
#include "WindowLinks.h"
#include "forms/AccessibleNames.h"
#include "forms/Placement.h"

using namespace Qt::StringLiterals;

namespace {

// A twip is 1/1440 inch, so 3720 by 2160 comes to 248 by 144 pixels at 96 dpi.
constexpr int kClientWidthTwips = 3720;
constexpr int kClientHeightTwips = 2160;
const QColor kBlue(0, 0, 192);
const QColor kWhite(255, 255, 255);

// Built on first use and shared by openForm() and openFormExists(), so both speak of the same
// window.
forms::FormSlot<OpenForm>& slot() {
    static forms::FormSlot<OpenForm> s;
    return s;
}

// The count as the box shows it; a vault that cannot be counted shows nothing.
QString countText(stores::Store vault) {
    // Counting creates a missing store where the folder allows it, so a vault never used shows 0,
    // not an empty box.
    const platform::Result<int> n = stores::CountRecords(stores::storePath(vault));
    return n ? QString::number(n.value()) : QString();
}

}  // namespace

namespace forms {
OpenForm* openForm() { return slot().get(); }
bool openFormExists() { return slot().exists(); }
}  // namespace forms

OpenForm::OpenForm() {
    setObjectName(u"OpenForm"_s);
    setWindowTitle(u"金庫を開く"_s);
    // CustomizeWindowHint drops the default title bar buttons, so just the title and the close
    // button named here remain.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    forms::fixClientSizeTwips(this, kClientWidthTwips, kClientHeightTwips);
    setAutoFillBackground(true);
    forms::setColour(this, QPalette::Window, kBlue);

    Frame1 = new QGroupBox(u"金庫"_s, this);
    forms::placeTwips(Frame1, 120, 120, 3495, 1935);
    Frame1->setAutoFillBackground(true);
    forms::setColour(Frame1, QPalette::Window, kBlue);
    forms::setColour(Frame1, QPalette::WindowText, kWhite);

    // Frame1 is the parent of the buttons, labels and boxes, so Qt deletes them with it.
    auto button = [this](const QString& caption, int top) {
        auto* b = new QPushButton(caption, Frame1);
        forms::placeTwips(b, 240, top, 1815, 375);
        return b;
    };
    Command1 = button(u"金の金庫を開く"_s, 360);
    Command4 = button(u"銀の金庫を開く"_s, 840);
    Command5 = button(u"銅の金庫を開く"_s, 1320);

    auto label = [this](int top) {
        auto* l = new QLabel(u"件数"_s, Frame1);
        l->setTextFormat(Qt::PlainText);
        forms::setColour(l, QPalette::WindowText, kWhite);
        forms::placeTwips(l, 2280, top, 375, 255);
        return l;
    };
    auto box = [this](int top) {
        auto* t = new QLineEdit(u"0"_s, Frame1);
        forms::placeTwips(t, 2760, top, 495, 270);
        return t;
    };
    // The pairs run gold, silver, bronze from the top, beside the buttons; load() and
    // showVaultCount() rely on that order.
    Label1 = label(440);
    Text1 = box(400);
    Label2 = label(940);
    Text2 = box(900);
    Label3 = label(1420);
    Text3 = box(1380);
    forms::nameAfter(Text1, Label1);
    forms::nameAfter(Text2, Label2);
    forms::nameAfter(Text3, Label3);

    // The bronze button first, so that it has the focus when the window opens.
    setTabOrder(Command5, Command4);
    // Each call puts its second widget right after its first, so the calls must follow the chain
    // from front to back.
    setTabOrder(Command4, Command1);
    setTabOrder(Command1, Text1);
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Text3);

    connect(Command1, &QPushButton::clicked, this, &OpenForm::Command1_Click);
    connect(Command4, &QPushButton::clicked, this, &OpenForm::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &OpenForm::Command5_Click);
}

void OpenForm::load() {
    forms::centreOnScreen(this);
    Text1->setText(countText(stores::Store::GoldVault));
    Text2->setText(countText(stores::Store::SilverVault));
    Text3->setText(countText(stores::Store::BronzeVault));
    forms::setColour(Command1, QPalette::Button, QColor(200, 177, 128));
    forms::setColour(Command4, QPalette::Button, QColor(116, 103, 107));
    forms::setColour(Command5, QPalette::Button, QColor(166, 34, 17));
    // Black would hardly show on the two dark faces.
    forms::setColour(Command4, QPalette::ButtonText, kWhite);
    forms::setColour(Command5, QPalette::ButtonText, kWhite);
    // Tab order only settles the first focus; this puts it back on the bronze button at every
    // load.
    Command5->setFocus();
}

void OpenForm::showVaultCount(stores::Store vault, const QString& count) {
    // Expects one of the three vaults: whatever is neither gold nor silver goes to the bronze box.
    QLineEdit* box = vault == stores::Store::GoldVault     ? Text1
                     : vault == stores::Store::SilverVault ? Text2
                                                           : Text3;
    box->setText(count);
}

void OpenForm::Command1_Click() { openVault(stores::Store::GoldVault); }
void OpenForm::Command4_Click() { openVault(stores::Store::SilverVault); }
void OpenForm::Command5_Click() { openVault(stores::Store::BronzeVault); }

void OpenForm::openVault(stores::Store vault) {
    // The list takes the selector, not the enumerator's value: GoldVault is 2 as an enumerator but
    // 3 as a selector.
    client::showStoreInList(stores::storeInfo(vault).selector);
}
