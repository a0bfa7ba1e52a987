#include "TaikiForm.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "ComposeWindows.h"
#include "forms/Placement.h"
#include "forms/TitleRoom.h"
#include "services.h"

namespace {

// The design's client area is 2385 x 345 twips, 30 twips short of the button at its
// right and bottom: the area is made to hold the button whole.
constexpr int kButtonLeftTwips = 1440;
constexpr int kButtonWidthTwips = 975;
constexpr int kButtonHeightTwips = 375;
constexpr int kClientWidthTwips = kButtonLeftTwips + kButtonWidthTwips;
constexpr int kClientHeightTwips = kButtonHeightTwips;

forms::FormSlot<TaikiForm>& slot() {
    static forms::FormSlot<TaikiForm> s;
    return s;
}

QFont standbyFont() {
    QFont f = QApplication::font();
    f.setPointSizeF(9.75);
    return f;
}

}  // namespace

namespace forms {
TaikiForm* taikiForm() { return slot().get(); }
bool taikiFormExists() { return slot().exists(); }
}  // namespace forms

TaikiForm::TaikiForm() {
    setObjectName(QStringLiteral("TaikiForm"));
    setWindowTitle(QStringLiteral("待機中・・・"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                   Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    // The box is the whole window: the time while standing by. Named for what it shows,
    // not after the window.
    Text1->setAccessibleName(QStringLiteral("時刻"));
    Text1->setReadOnly(true);
    Text1->setFrame(false);
    Text1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Text1->setFont(standbyFont());
    Text1->setFocusPolicy(Qt::NoFocus);
    QPalette clock = Text1->palette();
    clock.setColor(QPalette::Text, QColor(0, 255, 0));
    clock.setColor(QPalette::Base, QColor(0, 0, 0));
    Text1->setPalette(clock);

    Command1 = forms::placedButton(this, QStringLiteral("復帰"), 0, 0, kButtonWidthTwips,
                                   kButtonHeightTwips);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFont(standbyFont());
    // Moves over the button come without a pressed mouse button too.
    Command1->setMouseTracking(true);
    Command1->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this, &TaikiForm::Command1_Click);

    // Until a manager framed the window its title bar is guessed.
    layOut(forms::widthForCaption(this));

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TaikiForm::Timer1_Timer);
}

void TaikiForm::layOut(int leastWidthPx) {
    const int widthPx = std::max(forms::twipsToPx(kClientWidthTwips), leastWidthPx);
    setFixedSize(widthPx, forms::twipsToPx(kClientHeightTwips));
    // The button keeps to the right edge and the clock fills the rest, as designed.
    const int buttonLeftTwips = forms::pxToTwips(widthPx) - kButtonWidthTwips;
    forms::placeTwips(Text1, 0, 0, buttonLeftTwips + 15, 270);
    forms::placeTwips(Command1, buttonLeftTwips, 0, kButtonWidthTwips, kButtonHeightTwips);
}

void TaikiForm::fitCaptionToFrame() {
    // The manager's frame arrives after the first show; its title bar's height tells the
    // size of the boxes beside the caption.
    const int need = forms::framedWidthForCaption(this);
    if (need > width()) layOut(need);
}

bool TaikiForm::event(QEvent* event) {
    const bool handled = forms::Form::event(event);
    // A frame that a manager adds or changes moves the window's inside.
    if (event->type() == QEvent::Move || event->type() == QEvent::Show) fitCaptionToFrame();
    return handled;
}

void TaikiForm::load() {
    move(0, 0);
    show();
    Timer1->start();
}

bool TaikiForm::queryUnload() {
    // The hidden main window must not outlive this one: closing the stand-in ends the
    // client, as the main window's "終了" does, and asks as it does during a send.
    if (!compose::mayEndProgram()) return false;
    platform::endProgramNow();
}

void TaikiForm::Command1_Click() {
    emit standbyEnded();
    hide();
}

void TaikiForm::Timer1_Timer() {
    Text1->setText(platform::services().now().time().toString(QStringLiteral("H:mm:ss")));
}

bool TaikiForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Command1 && event->type() == QEvent::MouseMove)
        Text1->setText(QStringLiteral("復帰します"));
    return forms::Form::eventFilter(watched, event);
}
