/*
 * Offers three vaults with the number of mails in each and passes the user's choice on as a
 * signal. The constructor ties each button to MoveToVault(), and load() colours the buttons and
 * fills in the counts. This window moves no mail itself: whoever opened it must connect to
 * vaultChosen before a button is clicked, or the click ends in a message.
 */
#include "KinkoForm.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>

#include "forms/AccessibleNames.h"
#include "forms/Placement.h"
#include "services.h"

namespace {

using stores::Store;

forms::FormSlot<KinkoForm>& slot() {
    static forms::FormSlot<KinkoForm> s;
    return s;
}

// A vault that can't be counted shows as 0, the same as an empty one, so the number is for display
// and no proof that the vault is empty.
int countOf(Store vault) {
    // Counting creates a missing vault empty.
    const platform::Result<int> n = stores::CountRecords(stores::storePath(vault));
    return n ? n.value() : 0;
}

}  // namespace

namespace forms {
KinkoForm* kinkoForm() { return slot().get(); }
bool kinkoFormExists() { return slot().exists(); }
}  // namespace forms

KinkoForm::KinkoForm() {
    setObjectName(QStringLiteral("KinkoForm"));
    setWindowTitle(QStringLiteral("金庫に入れる"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    forms::fixClientSizeTwips(this, 3720, 2205);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(224, 224, 224));
    setPalette(p);

    // The buttons, labels and boxes are children of this frame, so their positions count from its
    // corner: Command1 at 240, 360 stands at 360, 480 in the window.
    auto* frame = new QGroupBox(QStringLiteral("金庫に入れる"), this);
    forms::placeTwips(frame, 120, 120, 3495, 1935);
    Command1 = new QPushButton(QStringLiteral("金の金庫に入れる"), frame);
    forms::placeTwips(Command1, 240, 360, 1815, 375);
    Command4 = new QPushButton(QStringLiteral("銀の金庫に入れる"), frame);
    forms::placeTwips(Command4, 240, 840, 1815, 375);
    Command5 = new QPushButton(QStringLiteral("銅の金庫に入れる"), frame);
    forms::placeTwips(Command5, 240, 1320, 1815, 375);
    const int tops[] = {480, 940, 1440};
    const int boxTops[] = {440, 900, 1380};
    QLineEdit** boxes[] = {&Text1, &Text2, &Text3};
    // Each pass makes one row, from gold at the top to bronze at the foot. The three arrays run in
    // step, so a change to the order of one has to be made in the others.
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QStringLiteral("件数"), frame);
        l->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
        forms::placeTwips(l, 2280, tops[i], 375, 255);
        *boxes[i] = new QLineEdit(frame);
        (*boxes[i])->setReadOnly(true);
        forms::placeTwips(*boxes[i], 2760, boxTops[i], 495, 270);
        forms::nameAfter(*boxes[i], l);
    }
    // Tab goes down the buttons and then up the count boxes, from bronze back to gold. The boxes
    // are read-only but still take the focus.
    setTabOrder(Command1, Command4);
    setTabOrder(Command4, Command5);
    setTabOrder(Command5, Text3);
    setTabOrder(Text3, Text2);
    setTabOrder(Text2, Text1);
    connect(Command1, &QPushButton::clicked, this, [this] { MoveToVault(Store::GoldVault); });
    connect(Command4, &QPushButton::clicked, this, [this] { MoveToVault(Store::SilverVault); });
    connect(Command5, &QPushButton::clicked, this, [this] { MoveToVault(Store::BronzeVault); });
}

void KinkoForm::load() {
    // The faces are those of the vaults' lists.
    for (QPushButton* b : {Command1, Command4, Command5}) b->setAutoFillBackground(true);
    forms::setColour(Command1, QPalette::Button, QColor(200, 177, 128));
    forms::setColour(Command4, QPalette::Button, QColor(116, 103, 107));
    forms::setColour(Command5, QPalette::Button, QColor(166, 34, 17));
    // Counted once, as the window loads; a move made while it stays open does not change the
    // numbers by itself.
    Text1->setText(QString::number(countOf(Store::GoldVault)));
    Text2->setText(QString::number(countOf(Store::SilverVault)));
    Text3->setText(QString::number(countOf(Store::BronzeVault)));
    forms::centreOnScreen(this);
    Command1->setFocus();
}

void KinkoForm::MoveToVault(Store vault) {
    // Only a list window that opened this window takes the move; without it no mail
    // is shown to move.
    if (!isSignalConnected(QMetaMethod::fromSignal(&KinkoForm::vaultChosen))) {
        platform::services().msgBox(QStringLiteral("データが選択されていません"));
        return;
    }
    emit vaultChosen(vault);
}
