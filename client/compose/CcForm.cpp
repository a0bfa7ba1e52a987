/*
 * Collects the addresses that get a carbon copy of the mail being composed, in a small window that
 * stays on top. Typed and picked addresses both go through addToList(), which writes the record
 * before it shows the row, so the visible list follows the stored one. load() empties the stored
 * list and turns Cc mode on, and unload() empties it again and turns the mode off, so recipients
 * last only as long as the window. Hover help runs beside this: eventFilter() and mouseMoveEvent()
 * find the control under the pointer and hoverOver() picks its text.
 */
#include "CcForm.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "CcRecord.h"
#include "ClientState.h"
#include "HelpForm.h"
#include "Settings.h"
#include "forms/AccessibleNames.h"
#include "forms/HoverHelp.h"
#include "forms/Placement.h"
#include "services.h"
#include "text/Strings.h"

using namespace Qt::StringLiterals;

namespace {

// Outer size as designed, in twips.
constexpr int kWidthTwips = 5625;
// At 96 dpi a pixel is 15 twips, so the window measures 375 by 409 pixels there.
constexpr int kHeightTwips = 6135;

// The help box lies over the lower part of the list, clear of the buttons, or far above the window
// when the window's own help switch is off, so that its texts are never seen.
constexpr forms::HoverHelpPlace kHelp{120, 2640, -4000, 5145, 1215};

const QString kCommand1Help = u"Ccとして送信設定したメールアドレスをクリアします。"_s;
const QString kCommand2Help =
    u"手動入力の際、上の空白にメールアドレスを入力し、このボタンをクリックして下さい。"
    u"リストに表示されます。リストに表示されたメールアドレス全てにCcとし送信されます。"_s;
const QString kCommand3Help = u"Cc送信を中止します。"_s;
const QString kLabel1Help =
    u"●「手動で入力」：上から２行目の欄にメールアドレスを入力し、「リストに追加」をクリック"
    u"します。Cc送信したいすべてのメールアドレスが入力されたら、新規作成画面の「送信ボタン」を"
    u"クリックして下さい。\n"
    u"●「アドレス帳から入力」：「新規作成画面」のアドレス帳から、Cc送信したいアドレスを"
    u"クリックで選択します。\n"
    u"Cc送信したいメールアドレスが選択されたら、新規作成画面で「送信ボタン」をクリックして"
    u"下さい。\n\n"
    u"注意：新規作成画面の「宛先」には入力しません。入力にはカンマ等をつける必要はありません。"
    u"送信ボタンをクリックするまではこの画面を消去しないで下さい。設定がクリアされます（通信"
    u"エラーの原因となります）。送信完了後、この画面は自動で消去されます。"_s;
const QString kLabel2Help = u"この画面での説明の表示・非表示の切り替えを行います。"_s;

// Built at the first call, not at program start. ccForm() and ccFormExists() must share this one
// slot, or they would speak of different windows.
forms::FormSlot<CcForm>& slot() {
    static forms::FormSlot<CcForm> s;
    return s;
}

void warn(const platform::Status& s) {
    platform::services().msgBox(s.message(), QString(), platform::MsgIcon::Exclamation);
}

}  // namespace

namespace forms {
CcForm* ccForm() { return slot().get(); }
bool ccFormExists() { return slot().exists(); }
}  // namespace forms

CcForm::CcForm() {
    setObjectName(u"CcForm"_s);
    setWindowTitle(u"Cc;（カーボンコピー）送信"_s);
    // CustomizeWindowHint drops the default title bar buttons, so the title and the close button
    // have to be asked for by name.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                   Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMouseTracking(true);

    menuBar_ = new QMenuBar(this);
    client_ = forms::newClientArea(this);

    Frame1 = new QGroupBox(u"手動入力"_s, client_);
    Frame1->setObjectName(u"Frame1"_s);
    forms::placeTwips(Frame1, 120, 60, 5265, 900);
    Text5 = new QLineEdit(Frame1);
    Text5->setObjectName(u"Text5"_s);
    forms::placeTwips(Text5, 120, 360, 3600, 330);
    Command2 = new QPushButton(u"リストに追加"_s, Frame1);
    Command2->setObjectName(u"Command2"_s);
    forms::placeTwips(Command2, 3840, 330, 1305, 390);

    Frame2 = new QGroupBox(u"手動・アドレス帳、共通"_s, client_);
    Frame2->setObjectName(u"Frame2"_s);
    forms::placeTwips(Frame2, 120, 1020, 5265, 3840);
    Label3 = new QLabel(Frame2);
    Label3->setObjectName(u"Label3"_s);
    Label3->setTextFormat(Qt::PlainText);
    forms::placeTwips(Label3, 120, 300, 5025, 255);
    List3 = new QListWidget(Frame2);
    List3->setObjectName(u"List3"_s);
    forms::placeTwips(List3, 120, 600, 5025, 2280);
    Label1_1 = new QLabel(u"件数"_s, Frame2);
    Label1_1->setObjectName(u"Label1_1"_s);
    forms::placeTwips(Label1_1, 120, 3030, 540, 255);
    Text3 = new QLineEdit(Frame2);
    Text3->setObjectName(u"Text3"_s);
    Text3->setReadOnly(true);
    Text3->setFocusPolicy(Qt::NoFocus);
    forms::placeTwips(Text3, 660, 2985, 900, 330);
    forms::nameAfter(Text3, Label1_1);
    Command1 = new QPushButton(u"リストクリア"_s, Frame2);
    Command1->setObjectName(u"Command1"_s);
    forms::placeTwips(Command1, 1680, 2955, 1275, 390);
    Command3 = new QPushButton(u"取り消し（画面消去）"_s, Frame2);
    Command3->setObjectName(u"Command3"_s);
    forms::placeTwips(Command3, 3000, 2955, 2145, 390);

    // The box has no text of its own: its caption is the separate Label1_0, which can then be
    // watched for hover help.
    Check1 = new QCheckBox(client_);
    Check1->setObjectName(u"Check1"_s);
    forms::placeTwips(Check1, 120, 4980, 255, 255);
    Label1_0 = new QLabel(u"簡単操作説明表示"_s, client_);
    Label1_0->setObjectName(u"Label1_0"_s);
    forms::placeTwips(Label1_0, 420, 4980, 2100, 255);
    forms::nameAfter(Check1, Label1_0);
    Label2 = new QLabel(u"　 説明"_s, client_);
    Label2->setObjectName(u"Label2"_s);
    forms::placeTwips(Label2, 2580, 4980, 900, 255);

    // Never shown: AddPickedAddress() puts the picked address here on its way to the list.
    Text2 = new QLineEdit(client_);
    Text2->setObjectName(u"Text2"_s);
    Text2->hide();

    // Created after the two frames, so it is stacked above them. It spans 2640 to 3855 twips down
    // the client area, while the list ends at 3900 and the buttons below it start at 3975. It
    // stays parked out of view until load() has read the help switch.
    Text1 = forms::newHoverHelpBox(client_, u"Text1"_s, kHelp);
    forms::nameAfter(Text1, Label2);
    forms::placeHoverHelp(Text1, kHelp, false);
    Text1->hide();

    // Without mouse tracking, moves arrive only while a button is held. The list's viewport is
    // named as well because a scroll area receives its mouse events there, not on the list widget
    // itself.
    for (QWidget* w : {static_cast<QWidget*>(Command1), static_cast<QWidget*>(Command2),
                       static_cast<QWidget*>(Command3), static_cast<QWidget*>(Label1_0),
                       static_cast<QWidget*>(Label1_1), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(List3), List3->viewport(), client_}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    buildMenus();
    connect(Command2, &QPushButton::clicked, this, &CcForm::AddCcAddress);
    connect(Command1, &QPushButton::clicked, this, &CcForm::ClearCcList);
    connect(Command3, &QPushButton::clicked, this, [this] { unloadForm(); });
}

void CcForm::buildMenus() {
    // The object name set here is the key by which action() finds the entry.
    auto entry = [this](QMenu* menu, const QString& name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    QMenu* mSousa = menuBar_->addMenu(u"操作(&S)"_s);
    connect(entry(mSousa, u"mnutuika"_s, u"リストに追加"_s), &QAction::triggered, this,
            &CcForm::AddCcAddress);
    mSousa->addSeparator();
    connect(entry(mSousa, u"mclire"_s, u"リストクリア"_s), &QAction::triggered, this,
            &CcForm::ClearCcList);
    connect(entry(mSousa, u"mtorikeshi"_s, u"取り消し（画面消去）"_s), &QAction::triggered, this,
            [this] { unloadForm(); });
    QMenu* mHelp = menuBar_->addMenu(u"HELP(&H)"_s);
    connect(entry(mHelp, u"mnutorisetu"_s, u"取り扱い説明"_s), &QAction::triggered, this,
            [] { forms::showHelpWindow(); });
}

// The search goes down through the menus to their entries; an unknown name gives null, which the
// caller must check.
QAction* CcForm::action(const QString& name) const { return menuBar_->findChild<QAction*>(name); }

void CcForm::load() {
    // Any stored value other than 0 or 1 leaves the box as the constructor made it, unchecked.
    switch (settings::readInt(settings::keys::ccHoverHelp)) {
        case 1:
            Check1->setChecked(true);
            break;
        case 0:
            Check1->setChecked(false);
            break;
        default:
            break;
    }
    client::state().setCcMode(1);
    setOuterSizeTwips(kWidthTwips, kHeightTwips);
    // Must follow the sizing above, since it freezes whatever size the window has at this moment.
    setFixedSize(size());
    forms::placeHoverHelp(Text1, kHelp, Check1->isChecked());
    // A list left by a run that stopped before its send must not reach the next mail:
    // only what is added while this window is open is sent to.
    if (const platform::Status cleared = stores::clearCcFile(); !cleared) warn(cleared);
}

void CcForm::EnterByHand() {
    Label3->setText(u"手動で入力が選択されました"_s);
    forms::setColour(Label3, QPalette::WindowText, QColor(0, 0, 128));
    Text5->setEnabled(true);
    Text5->setText(u"ここにアドレスを手動で入力。"_s);
    Command2->setEnabled(true);
}

// The counterpart of EnterByHand(): addresses now come through AddPickedAddress(), so the entry
// box only shows a hint and is locked together with its button. Rows already listed stay, so both
// ways of entry can fill one list.
void CcForm::EnterFromAddressBook() {
    Label3->setText(u"アドレス帳から入力が選択されました"_s);
    forms::setColour(Label3, QPalette::WindowText, QColor(0, 128, 0));
    Text5->setText(u"新規作成のアドレス帳をクリック"_s);
    Text5->setEnabled(false);
    Command2->setEnabled(false);
}

// The signal goes out first, while the rows and Cc mode are still in place for directly connected
// receivers. The help switch is saved here, so a change to it reaches the settings only when the
// window is unloaded.
void CcForm::unload() {
    // Cc mode ends here: the compose window's To box and address list take input again.
    emit ccModeEnding();
    ClearCcList();
    (void)settings::write(settings::keys::ccHoverHelp, Check1->isChecked() ? u"1"_s : u"0"_s);
    client::state().setCcMode(0);
}

void CcForm::resizeEvent(QResizeEvent* event) {
    forms::Form::resizeEvent(event);
    forms::placeMenuAndClient(this, menuBar_, client_);
}

// Returns false after a warning when the record can't be written, with rows and count unchanged.
// Nothing here looks for an empty or repeated address; the result of the write alone decides
// whether a row appears.
bool CcForm::addToList(const QString& address) {
    // The record first: a row without its record would show an address the send skips.
    const platform::Result<int> n = stores::WriteCcRecord(address);
    if (!n) {
        warn(n.status());
        return false;
    }
    List3->addItem(address);
    client::state().setCcMode(1);
    // Counted from the rows, so the box always agrees with what the user sees.
    Text3->setText(QString::number(List3->count()));
    return true;
}

// When the add fails the typed text stays in the box, so the user can correct it and try again.
// After a success the box is emptied and focused for the next address.
void CcForm::AddCcAddress() {
    if (!addToList(text::trimBlanks(Text5->text()))) return;
    Text5->clear();
    Text5->setFocus();
}

void CcForm::AddPickedAddress(const QString& address) {
    Text2->setText(address);
    addToList(text::trimBlanks(Text2->text()));
}

// The rows and the count go even when the file can't be cleared; the user then gets a warning. The
// count box becomes blank, not 0.
void CcForm::ClearCcList() {
    List3->clear();
    if (const platform::Status cleared = stores::clearCcFile(); !cleared) warn(cleared);
    List3->clear();
    Text3->clear();
}

// With place set, the help box moves into view or out of it as Check1 now stands, so a changed
// switch takes effect at the next such hover. Without it, the text changes but the box stays where
// it was last put.
void CcForm::showHelp(const QString& help, bool place) {
    if (place) forms::placeHoverHelp(Text1, kHelp, Check1->isChecked());
    forms::showHoverHelp(Text1, help);
}

// A control without a branch here, such as the entry box, leaves the help as it was. Only the bare
// background and the list hide it.
void CcForm::hoverOver(QWidget* w) {
    if (!w) return;
    if (w == Command1) {
        showHelp(kCommand1Help, true);
    } else if (w == Command2) {
        showHelp(kCommand2Help, true);
    } else if (w == Command3) {
        showHelp(kCommand3Help, true);
    } else if (w == Label1_0 || w == Label1_1) {
        showHelp(kLabel1Help, true);
    } else if (w == Label2) {
        showHelp(kLabel2Help, false);
    } else if (w == this || w == client_ || forms::within(w, List3)) {
        Text1->hide();
    }
}

// Only looks on: the base class decides whether the event goes further, so clicks and moves still
// reach the controls.
bool CcForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::MouseMove) {
        // A move that a control passed on arrives here too: the control under the
        // pointer decides, not the background.
        const auto* move = static_cast<QMouseEvent*>(event);
        hoverOver(forms::hoverTarget(client_, move->position().toPoint()));
    } else if (watched != client_ &&
               (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)) {
        hoverOver(qobject_cast<QWidget*>(watched));
    }
    return forms::Form::eventFilter(watched, event);
}

// Covers the parts of the window outside the client area, whose moves don't pass through the
// filter; needs the tracking set on the form itself in the constructor.
void CcForm::mouseMoveEvent(QMouseEvent* event) {
    hoverOver(forms::hoverTarget(this, event->position().toPoint()));
    forms::Form::mouseMoveEvent(event);
}
