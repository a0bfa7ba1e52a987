/*
 * Lays out the attachment strip and turns its clicks into changes of one AttachmentList. Attach
 * and add ask the file dialog, hand the choice to the list, redraw text and rows through mirror,
 * and only then report a refusal. The buttons' enabled states carry the order of use: attaching
 * opens the way to adding, and cancelling goes back to the start. The load, send and hold steps
 * set those states again, while the show-or-hide button follows a press count that outlives the
 * panel.
 */
#include "AttachmentPanel.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>

#include "forms/Placement.h"
#include "services.h"

using namespace Qt::StringLiterals;

namespace {

// The strip as designed, in twips: the four buttons side by side, the text after them.
constexpr int kHeight = 300;
constexpr int kAttachWidth = 1095;
constexpr int kAddWidth = 700;
constexpr int kCancelWidth = 1000;
constexpr int kToggleWidth = 800;
// 1095 + 700 + 1000 + 800 = 3595 twips, so the least strip is 5095 wide and the preferred one 3595
// + 4500 = 8095.
constexpr int kButtonsWidth = kAttachWidth + kAddWidth + kCancelWidth + kToggleWidth;
constexpr int kTextLeastWidth = 1500;
// The name list until the window places it.
constexpr int kListWidth = 3000;
constexpr int kListHeight = 1200;

const QColor kToggleHidden(255, 255, 0);
const QColor kToggleShown(192, 192, 192);

// The show-or-hide presses since the program started, one count per host window: the
// count outlives the window, so its parity carries over to the next opening.
int pressCounts[2] = {0, 0};

// Returns a reference so that the toggle can raise the count in place.
int& pressesOf(AttachmentPanel::Host host) {
    return pressCounts[host == AttachmentPanel::Host::Compose ? 0 : 1];
}

}  // namespace

AttachmentPanel::AttachmentPanel(Host host, QWidget* listParent, QWidget* parent)
    : QWidget(parent), host_(host) {
    setObjectName(u"AttachmentPanel"_s);
    const bool compose = host == Host::Compose;
    AttachCommand = new QPushButton(compose ? u"添付File"_s : u"添付"_s, this);
    AttachCommand->setObjectName(u"AttachCommand"_s);
    Command9 = new QPushButton(u"追加"_s, this);
    Command9->setObjectName(u"Command9"_s);
    Command10 = new QPushButton(u"取り消し"_s, this);
    Command10->setObjectName(u"Command10"_s);
    ListToggle = new QPushButton(u"リスト"_s, this);
    ListToggle->setObjectName(compose ? u"Command16"_s : u"Command6"_s);
    AttachText = new QLineEdit(this);
    AttachText->setObjectName(u"AttachText"_s);
    // The paths are kept as a list; a typed text could not be split back into them.
    AttachText->setReadOnly(true);
    // Without a listParent the list becomes a child of the strip and is clipped to it.
    List2 = new QListWidget(listParent ? listParent : this);
    List2->setObjectName(u"List2"_s);
    List2->setAccessibleName(u"添付ファイルの一覧"_s);
    forms::placeTwips(List2, 0, 0, kListWidth, kListHeight);
    List2->hide();

    connect(AttachCommand, &QPushButton::clicked, this, &AttachmentPanel::AttachCommand_Click);
    connect(Command9, &QPushButton::clicked, this, &AttachmentPanel::Command9_Click);
    connect(Command10, &QPushButton::clicked, this, &AttachmentPanel::Command10_Click);
    connect(ListToggle, &QPushButton::clicked, this, &AttachmentPanel::ToggleList_Click);

    setMinimumHeight(forms::twipsToPx(kHeight));
    resize(forms::twipsToPx(kButtonsWidth + 3 * kTextLeastWidth), forms::twipsToPx(kHeight));
}

QSize AttachmentPanel::sizeHint() const {
    return {forms::twipsToPx(kButtonsWidth + 3 * kTextLeastWidth), forms::twipsToPx(kHeight)};
}

QSize AttachmentPanel::minimumSizeHint() const {
    return {forms::twipsToPx(kButtonsWidth + kTextLeastWidth), forms::twipsToPx(kHeight)};
}

QList<QWidget*> AttachmentPanel::tabOrder() const {
    return {AttachCommand, Command9, Command10, ListToggle, AttachText};
}

// The buttons keep their design widths and the text takes the rest: in a strip 5620 twips wide,
// about 5620 - 3595 = 2025. Under 5095 the text stays 1500 wide and runs past the strip's right
// edge.
void AttachmentPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int h = forms::pxToTwips(height());
    int left = 0;
    for (auto [button, width] : {std::pair{AttachCommand, kAttachWidth},
                                 {Command9, kAddWidth},
                                 {Command10, kCancelWidth},
                                 {ListToggle, kToggleWidth}}) {
        forms::placeTwips(button, left, 0, width, h);
        left += width;
    }
    forms::placeTwips(AttachText, left, 0,
                      std::max(kTextLeastWidth, forms::pxToTwips(width()) - left), h);
}

QString AttachmentPanel::chooseFile() {
    // One file, no title, filter or folder of its own: the dialog starts from the name
    // chosen last.
    return platform::services().openFileName(window(), QString(), list_.lastChosen(), QString());
}

void AttachmentPanel::showRefusal(const platform::Status& status) {
    if (!status)
        platform::services().msgBox(status.message(), QString(), platform::MsgIcon::Exclamation);
}

// Rebuilds both views whole, because paths and rows may change apart from each other.
void AttachmentPanel::mirror() {
    AttachText->setText(list_.text());
    List2->clear();
    List2->addItems(list_.titles());
}

void AttachmentPanel::AttachCommand_Click() {
    Command9->setEnabled(true);
    Command10->setEnabled(true);
    const platform::Status taken = list_.attach(chooseFile());
    mirror();
    // Disabled also when nothing was taken; the cancel button makes it usable again.
    AttachCommand->setEnabled(false);
    // Last, so that text, rows and buttons are already up to date when the message appears.
    showRefusal(taken);
}

void AttachmentPanel::Command9_Click() {
    List2->show();
    List2->raise();
    // Looks at the paths, not the rows: after dropPaths the rows remain, yet adding does nothing
    // until a file is attached again.
    if (list_.isEmpty()) return;
    const platform::Status taken = list_.add(chooseFile());
    mirror();
    showRefusal(taken);
}

void AttachmentPanel::Command10_Click() {
    list_.clear();
    mirror();
    List2->hide();
    Command9->setEnabled(false);
    Command10->setEnabled(false);
    AttachCommand->setEnabled(true);
}

// Goes by the parity of the count, not by whether the list is on screen: the first press (count 0)
// hides it and the second (count 1) shows it, even if the add button showed or the cancel button
// hid it in between.
void AttachmentPanel::ToggleList_Click() {
    int& presses = pressesOf(host_);
    if (presses % 2 == 0) {
        forms::setColour(ListToggle, QPalette::Button, kToggleHidden);
        ListToggle->setText(u"非表示"_s);
        List2->hide();
    } else {
        forms::setColour(ListToggle, QPalette::Button, kToggleShown);
        ListToggle->setText(u"表示"_s);
        List2->show();
        List2->raise();
    }
    ++presses;
}

// Touches only visibility and enabling; paths, rows and the press count stay as they were.
void AttachmentPanel::resetForLoad() {
    List2->hide();
    AttachCommand->setEnabled(true);
    Command9->setEnabled(host_ == Host::Reply);
    Command10->setEnabled(true);
    ListToggle->setEnabled(true);
}

// The compose window's clear does what the cancel button does.
void AttachmentPanel::clearAll() { Command10_Click(); }

// Leaves the paths in place, so the send can still read them.
void AttachmentPanel::prepareForSend() {
    Command9->setEnabled(false);
    List2->hide();
    AttachCommand->setEnabled(true);
}

void AttachmentPanel::dropPaths() {
    list_.dropPaths();
    // The list's dropPaths leaves the titles alone, so this empties the text and fills in the same
    // rows again.
    mirror();
    AttachCommand->setEnabled(true);
}

int AttachmentPanel::togglePresses(Host host) { return pressesOf(host); }

void AttachmentPanel::resetTogglePresses() { pressCounts[0] = pressCounts[1] = 0; }
