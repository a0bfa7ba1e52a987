// Who the compose window's mail goes to: the address list and its picks, the bulk send
// and the two ways into Cc mode.

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "AddressRecord.h"
#include "CcForm.h"
#include "ClientState.h"
#include "ComposeSend.h"
#include "SubjectRegistry.h"
#include "WriteForm.h"
#include "forms/Placement.h"
#include "services.h"
#include "text/Cp932.h"
#include "text/Strings.h"

using namespace Qt::StringLiterals;

namespace compose {
// Command5_Click acts on whether this is even or odd, then adds one: even narrows the window, odd
// widens it and refills the list. Starting from 0, the first click narrows. One count serves the
// whole program, not one per window.
std::int16_t AddressPanelToggle = 0;
}  // namespace compose

namespace {

constexpr int kOpenWidth = 9700;
constexpr int kClosedWidth = 7100;

const QColor kLockedTo(213, 239, 255);
const QColor kBulkGreen(0, 128, 0);

const QString kBulkQuestion =
    u"アドレス帳に登録しているメールアドレスすべてに同様の件名、本文で送信します。\n\n"
    u"件名、本文入力完了後、送信ボタンをクリックして下さい。"_s;

void warn(const QString& text) {
    platform::services().msgBox(text, QString(), platform::MsgIcon::Exclamation);
}

}  // namespace

void WriteForm::setListBackground(const QColor& colour) {
    forms::setColour(List1, QPalette::Base, colour);
}

void WriteForm::toBoxNormal() {
    ToText->setEnabled(true);
    forms::setColour(ToText, QPalette::Base, Qt::white);
}

// Bulk and Cc sends take their recipients from elsewhere, so the box is emptied as well as
// disabled. Code can still fill a disabled box, as List1_MouseDown does with a pick made in Cc
// mode.
void WriteForm::toBoxLocked() {
    ToText->clear();
    ToText->setEnabled(false);
    forms::setColour(ToText, QPalette::Base, kLockedTo);
}

void WriteForm::untickBulk() {
    // Both options may stand unticked; the group only allows that while it is not
    // exclusive.
    bulkGroup_->setExclusive(false);
    Option2->setChecked(false);
    bulkGroup_->setExclusive(true);
}

void WriteForm::fillAddressList() {
    List1->clear();
    // The map stays one entry longer than the list: its last entry is a 0 that the next row's
    // record number overwrites. Two records end as {1, 2, 0}.
    ListRecordMap = {0};
    const records::RecordFile book = stores::addressBook();
    // The names as they are stored, blank padding and all, record 1 first; counting
    // creates a missing book empty.
    const platform::Result<int> count = book.count();
    // A failed count hands its status on, so the one test below reports either failure.
    const platform::Result<QByteArray> names =
        count ? book.readPrefixes(stores::kAddressNameField.width)
              : platform::Result<QByteArray>(count.status());
    if (!names) {
        warn(names.status().message());
    } else {
        const QByteArray& all = names.value();
        const int width = stores::kAddressNameField.width;
        // The name fields lie end to end, so record r + 1 starts at byte r * width.
        for (int r = 0; r * width < all.size(); ++r) {
            QByteArrayView name(all.constData() + r * width, width);
            if (const qsizetype nul = name.indexOf('\0'); nul >= 0) name = name.first(nul);
            // One row a record: a line break a name may hold shows as a blank.
            List1->addItem(text::toOneLine(text::decodeCp932(name)));
            ListRecordMap.back() = std::int16_t(r + 1);
            ListRecordMap.append(0);
        }
    }
    Text1->setText(QString::number(List1->count()));
}

void WriteForm::Command5_Click() {
    if (compose::AddressPanelToggle % 2 == 0) {
        setOuterSizeTwips(kClosedWidth, outerHeightTwips());
        setListBackground(Qt::white);
    } else {
        List1->clear();
        setListBackground(Qt::white);
        setOuterSizeTwips(kOpenWidth, outerHeightTwips());
        // List1_MouseDown goes by this mode to tell an address row from one meant for recallHeld,
        // so it changes together with the rows.
        ComposeListMode = kListAddresses;
        fillAddressList();
    }
    ++compose::AddressPanelToggle;
}

void WriteForm::List1_MouseDown() {
    Text2->setText(u"1"_s);
    subjectRegistry().setPickFlag(true);
    if (ComposeListMode == kListHeld) {
        recallHeld();
        return;
    }
    const int row = List1->currentRow();
    // The current row can remain set after its selection is gone, so a row number alone does not
    // prove a pick.
    if (row < 0 || List1->selectedItems().isEmpty()) {
        warn(compose::kNoSelectionMessage);
        List1->setFocus();
        return;
    }
    const platform::Result<QString> address = compose::pickedAddress(ListRecordMap.value(row));
    if (!address) {
        warn(address.status().message());
        return;
    }
    ToText->setPlainText(address.value());
    if (client::state().ccMode() == 1 && forms::ccFormExists())
        forms::ccForm()->AddPickedAddress(address.value());
}

void WriteForm::Option2_Click() {
    toBoxLocked();
    setListBackground(kBulkGreen);
    // A yes leaves Option2 ticked, and runSend later hands that tick to sendModeFor.
    if (platform::services().ask(kBulkQuestion, u"確認"_s)) return;
    setListBackground(Qt::white);
    forms::setColour(ToText, QPalette::Base, Qt::white);
    untickBulk();
}

void WriteForm::Option1_Click() {
    ToText->clear();
    setListBackground(Qt::white);
    toBoxNormal();
}

void WriteForm::Label5_Click() {
    client::state().setCcMode(1);
    CcForm* cc = forms::ccForm();
    followCcWindow(cc);
    cc->show();
    cc->EnterByHand();
    // Addresses are typed in the Cc window here, so the list takes no clicks. Label6_Click enables
    // it instead, since List1_MouseDown then passes each pick to the Cc form as well.
    List1->setEnabled(false);
    toBoxLocked();
    untickBulk();
}

void WriteForm::Label6_Click() {
    client::state().setCcMode(1);
    CcForm* cc = forms::ccForm();
    followCcWindow(cc);
    cc->show();
    cc->EnterFromAddressBook();
    List1->setEnabled(true);
    toBoxLocked();
    untickBulk();
}

void WriteForm::followCcWindow(CcForm* cc) {
    // The Cc form may be the same one on a later click; without the unique connection
    // CcWindowClosed would run once for every click made.
    connect(cc, &CcForm::ccModeEnding, this, &WriteForm::CcWindowClosed, Qt::UniqueConnection);
}

// Undoes what either Cc label did to the To box and the list. The bulk option stays unticked, and
// the Cc mode value is not touched here.
void WriteForm::CcWindowClosed() {
    forms::setColour(ToText, QPalette::Base, Qt::white);
    ToText->clear();
    ToText->setEnabled(true);
    List1->setEnabled(true);
}
