#include "TaikiForm.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "MainForm.h"
#include "forms/Placement.h"
#include "services.h"

namespace {

constexpr int kClientWidthTwips = 2385;
constexpr int kClientHeightTwips = 345;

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
    forms::fixClientSizeTwips(this, kClientWidthTwips, kClientHeightTwips);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    forms::placeTwips(Text1, 0, 0, 1455, 270);
    Text1->setReadOnly(true);
    Text1->setFrame(false);
    Text1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Text1->setFont(standbyFont());
    Text1->setFocusPolicy(Qt::NoFocus);
    QPalette clock = Text1->palette();
    clock.setColor(QPalette::Text, QColor(0, 255, 0));
    clock.setColor(QPalette::Base, QColor(0, 0, 0));
    Text1->setPalette(clock);

    Command1 = forms::placedButton(this, QStringLiteral("復帰"), 1440, 0, 975, 375);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFont(standbyFont());
    // Moves over the button come without a pressed mouse button too.
    Command1->setMouseTracking(true);
    Command1->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this, &TaikiForm::Command1_Click);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TaikiForm::Timer1_Timer);
}

void TaikiForm::load() {
    move(0, 0);
    show();
    Timer1->start();
}

bool TaikiForm::queryUnload() {
    // The hidden main window must not outlive this one: closing the stand-in ends the
    // client, as the main window's "終了" does.
    platform::endProgramNow();
}

void TaikiForm::Command1_Click() {
    forms::showInFront(forms::mainForm());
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
