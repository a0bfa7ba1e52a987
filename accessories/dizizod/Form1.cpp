/*
 * Ties the fish tank to the screen, the sound and a clock. The constructor builds menus, strip and
 * hidden switches but starts nothing; load shows the window, starts the sound, sizes the fish from
 * the stored growth and starts the tank. From then on runDue carries the life along: it advances
 * the tank to the present, tells the view, and sets the one-shot timer for the next visible
 * change. Menu handlers either act on the tank or go through the hidden buttons' handlers, which
 * make the sound calls.
 */
#include "Form1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "AquariumView.h"
#include "DizizodFiles.h"
#include "Growth.h"
#include "forms/AccessibleNames.h"
#include "forms/Placement.h"
#include "paths/ProgramFolder.h"
#include "services.h"

namespace dizizod {
namespace {

// The longest stretch played through in one run. After a gap of 5000 ms, runDue skips 3000 ms and
// plays only the last 2000.
constexpr qint64 kLongestCatchUpMs = 2000;

// Both functions ask the services anew at every call, so whatever clock and random source the
// services supply also rule the tank.
FishTank::World servicesWorld() {
    return {[] { return platform::services().now().time().second(); },
            [] { return platform::services().random(); }};
}

}  // namespace

QString aquariumCaption() {
    return QStringLiteral(
        "アジアアロワナ・・・時々ボヤキます。　餌の大きさは気にしないでね。小さいと見えませんから・"
        "・・。");
}

Form1::Form1(QString folder, std::unique_ptr<SoundSink> sink)
    : folder_(std::move(folder)), sink_(std::move(sink)), tank_(servicesWorld()) {
    setWindowTitle(aquariumCaption());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Ties the window's size to its contents, so the user cannot resize it; the tank's places
    // assume a client area of one fixed size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    QMenu* shiiku = menuBar->addMenu(QStringLiteral("飼育(&S)"));
    mnuesa = shiiku->menuAction();
    mnuesa2 = shiiku->addAction(QStringLiteral("餌をやる"));
    QMenu* sousa = menuBar->addMenu(QStringLiteral("操作((&M)"));
    msousa = sousa->menuAction();
    mEnd2 = sousa->addAction(QStringLiteral("終了"));
    QMenu* mizu = menuBar->addMenu(QStringLiteral("水音(&W)"));
    mmizu = mizu->menuAction();
    mnarasu = mizu->addAction(QStringLiteral("鳴らす"));
    mstop = mizu->addAction(QStringLiteral("止める"));
    connect(mnuesa2, &QAction::triggered, this, &Form1::mnuesa2_Click);
    connect(mEnd2, &QAction::triggered, this, &Form1::mEnd2_Click);
    connect(mnarasu, &QAction::triggered, this, &Form1::mnarasu_Click);
    connect(mstop, &QAction::triggered, this, &Form1::mstop_Click);

    const QString data = paths::resolveUnder(folder_, files::dataFolder());
    view = new AquariumView(tank_, data, this);
    // The window's own font, in which the fish speaks.
    QFont rounded(QStringLiteral("MotoyaLMaru"));
    rounded.setPointSizeF(14.25);
    view->setFont(rounded);
    layout->addWidget(view);
    connect(view, &AquariumView::pressedOnWater, this, [this] {
        // The window follows the mouse as if its caption were dragged.
        if (QWindow* w = windowHandle()) w->startSystemMove();
    });

    buildStrip();

    Picture2 = new PictureBox(view);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setPixmap(plainPicture(paths::resolveUnder(data, files::decoration())));
    forms::placeTwips(Picture2, 0, 7680, 3255, 1095);

    // The sound's switches are never shown; they carry the play's options.
    ChkSynchro = new QCheckBox(QStringLiteral("同期再生(&S)"), this);
    ChkLoop = new QCheckBox(QStringLiteral("繰り返し再生(&L)"), this);
    ChkOnMem = new QCheckBox(this);
    Command1 = new QPushButton(this);
    Command2 = new QPushButton(this);
    for (QWidget* w :
         std::initializer_list<QWidget*>{ChkSynchro, ChkLoop, ChkOnMem, Command1, Command2})
        w->hide();
    // Connected before load ticks ChkLoop, so that tick already runs the handler that locks the
    // other switch.
    connect(ChkLoop, &QCheckBox::toggled, this, &Form1::ChkLoop_Click);
    connect(ChkSynchro, &QCheckBox::toggled, this, &Form1::ChkSynchro_Click);
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);

    // One-shot, because runDue works out a new interval each time. Starting it again replaces the
    // pending run, so an extra call from a menu does not leave two chains of runs.
    drive_.setSingleShot(true);
    drive_.setTimerType(Qt::PreciseTimer);
    connect(&drive_, &QTimer::timeout, this, &Form1::runDue);
}

Form1::~Form1() = default;

void Form1::buildStrip() {
    Picture3 = new QFrame(view);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setFrameShape(QFrame::Box);
    // Set explicitly, or the strip would inherit the large rounded font that the view was given
    // for the fish's speech.
    Picture3->setFont(QApplication::font());
    forms::paintBackground(Picture3, QApplication::palette().color(QPalette::Button));
    forms::placeTwips(Picture3, 0, 0, 12015, 615);

    Text2 = new QLineEdit(Picture3);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont gothic(QStringLiteral("Noto Sans CJK JP"));
    gothic.setPointSizeF(9.75);
    Text2->setFont(gothic);
    Text2->setTextMargins(0, 0, 0, 0);
    forms::placeTwips(Text2, 2760, 30, 975, 300);

    ProgressBar1 = new QProgressBar(Picture3);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    forms::placeTwips(ProgressBar1, 0, 360, 11895, 255);

    struct LabelDesign {
        const char16_t* text;
        int left, width;
    };
    // The order matters: the last entry becomes Label2[3], which is coloured and tied to Text2
    // below as the number's caption.
    const LabelDesign labels[] = {{u"チビアロ", 120, 855},
                                  {u"もう立派なアロワナ", 10200, 1695},
                                  {u"かなりアロワナらしく・・・", 5040, 2655},
                                  {u"成長指数", 1920, 855}};
    for (int i = 0; i < 4; ++i) {
        Label2[std::size_t(i)] = forms::placedLabel(Picture3, QString::fromUtf16(labels[i].text),
                                                    labels[i].left, 120, labels[i].width, 255);
        Label2[std::size_t(i)]->setObjectName(QStringLiteral("Label2_%1").arg(i));
    }
    forms::setColour(Label2[3], QPalette::WindowText, QColor(0, 0, 255));
    forms::nameAfter(Text2, Label2[3]);
    // The captions sit on the bar's upper edge: they are drawn above it.
    ProgressBar1->lower();
}

QString Form1::dataPath(const QString& name) const {
    return paths::resolveUnder(folder_, files::dataFolder() + u'/' + name);
}

void Form1::load() {
    // Load starts the sound itself, so the menu begins in the playing state, with only the stop
    // item usable.
    mnarasu->setEnabled(false);
    // This fires ChkLoop_Click, which clears and disables ChkSynchro. Sync and loop together would
    // make PlaySoundFile refuse.
    ChkLoop->setChecked(true);

    show();
    forms::centreOnScreen(this);
    raise();

    // The random number lies below 1, so this gives 0 to 5, one of the swimming states, and not
    // Esada (6); 0.5 gives 3, Migi.
    tank_.setMoveState(int(6 * platform::services().random()));

    loading_ = true;
    // Stopping comes first, because PlaySoundFile refuses to start while a sound of this program
    // still plays. The flag around both calls makes an error box wait for the event loop.
    Command2_Click();
    Command1_Click();
    loading_ = false;

    // A count of 250 shows as 100 with a full bar and a full-sized fish. A count of -5 shows as
    // -5, with the bar at 0 and the fish at 10 percent, 465 x 180 twips.
    const Growth growth = growthFor(readGrowthIndex(dataPath(files::settingsCopy())));
    Text2->setText(QString::number(growth.shown));
    ProgressBar1->setValue(growth.bar);
    tank_.setFishSize(growth.fishWidthTwips, growth.fishHeightTwips);

    // The fish has its size before the clock starts, since the first frame falls due at once and
    // the runDue below draws it.
    tank_.start(platform::services().msecsSinceStart());
    runDue();
}

void Form1::unload() {
    // The timer stops before the sound does, so no further run is pending while the window goes
    // away.
    drive_.stop();
    Command2_Click();
}

void Form1::runDue() {
    const QRect outer = frameGeometry();
    // Refreshed before each advance, because the feeding place depends on the outer size and the
    // frame's measures are known only once the window is shown.
    tank_.setOuterSize(forms::pxToTwips(outer.width()), forms::pxToTwips(outer.height()));
    const qint64 now = platform::services().msecsSinceStart();
    // After a long pause (a suspended machine, a stopped process) the missed time is not
    // played through at once: the aquarium goes on where it stood.
    if (now - tank_.now() > kLongestCatchUpMs) tank_.skipTo(now - kLongestCatchUpMs);
    tank_.advanceTo(now);
    view->sceneChanged();
    // At least 1 ms, so an overdue change still returns to the event loop first, and at most a
    // second, which also keeps the conversion to int in range. A change due in 40 ms gives 40, one
    // overdue by 5 ms gives 1.
    drive_.start(int(std::clamp<qint64>(tank_.nextShownChange() - now, 1, 1000)));
}

void Form1::Command1_Click() {
    const int code = PlaySoundFile(*sink_, dataPath(files::waterSound()), ChkSynchro->isChecked(),
                                   ChkLoop->isChecked(), ChkOnMem->isChecked(), false);
    if (code == PlayStarted) return;
    const auto report = [this, code] {
        // A box has no owner window and would open beneath this topmost one, out of
        // sight, so the window steps down from the top while the box is open.
        QPointer<QWindow> w = windowHandle();
        if (w) w->setFlag(Qt::WindowStaysOnTopHint, false);
        platform::services().msgBox(playErrorText(code), QStringLiteral("エラー"),
                                    platform::MsgIcon::Critical);
        // The pointer turns null if the window is destroyed while the box is open, so the flag
        // goes back only onto a window that still exists.
        if (w) w->setFlag(Qt::WindowStaysOnTopHint, true);
    };
    // At load the box waits until the window stands on the screen, so that the water is
    // drawn behind it.
    if (loading_)
        QTimer::singleShot(0, this, report);
    else
        report();
}

// Only the purge matters here: it stops the sound before the path is looked at, and the code that
// the empty path then yields is dropped.
void Form1::Command2_Click() { (void)PlaySoundFile(*sink_, QString(), false, false, false, true); }

// The two switches exclude each other: ticking one clears and disables the other, unticking it
// frees the other again. The clearing comes before the disabling because it can run the other
// handler, which only re-enables this box.
void Form1::ChkLoop_Click() {
    if (ChkLoop->isChecked()) {
        ChkSynchro->setChecked(false);
        ChkSynchro->setEnabled(false);
    } else {
        ChkSynchro->setEnabled(true);
    }
}

void Form1::ChkSynchro_Click() {
    if (ChkSynchro->isChecked()) {
        ChkLoop->setChecked(false);
        ChkLoop->setEnabled(false);
    } else {
        ChkLoop->setEnabled(true);
    }
}

// Running at once shows the feeding without waiting for the timer, and plans the next run anew,
// since feeding can change what falls due next.
void Form1::mnuesa2_Click() {
    tank_.feed();
    runDue();
}

void Form1::mEnd2_Click() { platform::endProgramNow(); }

// The two sound items swap their enabled states here and in mstop_Click, so the menu offers either
// playing or stopping. An error box, if there is one, comes before the swap.
void Form1::mnarasu_Click() {
    Command1_Click();
    mnarasu->setEnabled(false);
    mstop->setEnabled(true);
}

void Form1::mstop_Click() {
    Command2_Click();
    mnarasu->setEnabled(true);
    mstop->setEnabled(false);
}

}  // namespace dizizod
