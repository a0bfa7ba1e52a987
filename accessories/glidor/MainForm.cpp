#include "MainForm.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <cmath>
#include <utility>

#include "TablePictures.h"
#include "forms/Placement.h"
#include "forms/Twips.h"
#include "services.h"

using forms::placedButton;
using forms::placedLabel;
using forms::setColour;
using forms::twipsToPx;

namespace {

// The game's clock is read far more often than its quickest step (the physics, every
// 8 ms) falls due; the steps themselves keep their own beat.
constexpr int kClockMs = 2;

// The paddles' pictures stand at fixed heights; only their Left follows the hit boxes.
constexpr int kPlayerPictureTop = 720;
constexpr int kComputerPictureTop = 4440;

// A caption at its design rectangle in twips.
QLabel* caption(QWidget* parent, const QString& name, const QString& text, const QRect& twips,
                const QColor& colour, const QFont& font) {
    QLabel* l = placedLabel(parent, text, twips.x(), twips.y(), twips.width(), twips.height());
    l->setObjectName(name);
    setColour(l, QPalette::WindowText, colour);
    l->setFont(font);
    // The pointer over a caption is still over the table.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// The two buttons share their size and look; only their place and colour differ.
QPushButton* button(QWidget* parent, const QString& name, const QString& text, int left,
                    const QColor& face) {
    QPushButton* b = placedButton(parent, text, left, 120, 615, 255);
    b->setObjectName(name);
    setColour(b, QPalette::Button, face);
    setColour(b, QPalette::ButtonText, Qt::black);
    QPalette greyed = b->palette();
    greyed.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(96, 96, 96));
    b->setPalette(greyed);
    // A click must not leave the keyboard focus on a button, where the space bar would
    // press it again in the middle of play.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QFont boldFont(const QString& family, double points) {
    QFont f = family.isEmpty() ? QApplication::font() : QFont(family);
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

// A score box shows its number whole: a number too wide for the box's font gets a
// smaller one. The clock calls this every few milliseconds; a score that did not
// change costs no text.
void showScore(QLabel* box, qint32 score, std::optional<qint32>& shown, double designPoints) {
    if (shown == score) return;
    shown = score;
    const QString text = QString::number(score);
    QFont f = box->font();
    f.setPointSizeF(designPoints);
    const int room = box->contentsRect().width();
    while (f.pointSizeF() > 4 && QFontMetrics(f).horizontalAdvance(text) > room)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    box->setFont(f);
    box->setText(text);
}

QRect pixels(const glidor::Box& b) {
    return {twipsToPx(b.left), twipsToPx(b.top), twipsToPx(b.width), twipsToPx(b.height)};
}

constexpr double kScorePoints = 14.25;

}  // namespace

MainForm::MainForm(glidor::RandomSource random) : forms::Form(nullptr), random_(std::move(random)) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
}

MainForm::~MainForm() = default;

void MainForm::load() {
    platform::setProgramTitle(QStringLiteral("Glidor"));
    setWindowTitle(QStringLiteral("Glidor"));
    forms::fixClientSizeTwips(this, glidor::layout::kTableWidth, glidor::layout::kTableHeight);
    forms::paintBackground(this, Qt::black);
    setMouseTracking(true);

    table_ = glidor::tablePicture();
    playerPaddle_ = glidor::playerPaddlePicture();
    computerPaddle_ = glidor::computerPaddlePicture();
    puck_ = glidor::puckPicture();

    Command1 =
        button(this, QStringLiteral("Command1"), QStringLiteral("Start"), 720, QColor(0, 255, 0));
    Command2 =
        button(this, QStringLiteral("Command2"), QStringLiteral("Pose"), 1440, QColor(255, 0, 255));
    connect(Command1, &QPushButton::clicked, this, &MainForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &MainForm::Command2_Click);

    Label3 = caption(this, QStringLiteral("Label3"), QStringLiteral("あなた"), {120, 120, 615, 255},
                     Qt::white, boldFont({}, 9));
    Label4 = caption(this, QStringLiteral("Label4"), QStringLiteral("Computer"),
                     {120, 5400, 1215, 255}, Qt::white, boldFont({}, 12));
    Label10 =
        caption(this, QStringLiteral("Label10"), QStringLiteral("Score"), {3120, 2400, 615, 255},
                Qt::black, boldFont(QStringLiteral("Noto Serif CJK JP"), 9.75));
    Label14 = caption(this, QStringLiteral("Label14"), QStringLiteral("10Point Gameover"),
                      {1440, 5520, 2655, 255}, Qt::yellow, QApplication::font());
    Label1 = caption(this, QStringLiteral("Label1"), QString(), {3720, 2400, 375, 375}, Qt::yellow,
                     boldFont({}, kScorePoints));
    Label2 = caption(this, QStringLiteral("Label2"), QString(), {3720, 2760, 375, 375},
                     QColor(0, 255, 0), boldFont({}, kScorePoints));
    for (QLabel* box : {Label1, Label2}) {
        forms::paintBackground(box, Qt::black);
        box->setAlignment(Qt::AlignCenter);
    }

    Command2->setEnabled(false);
    Command1->setEnabled(true);

    game_.emplace(random_, now());
    clock_.setTimerType(Qt::PreciseTimer);
    clock_.setInterval(kClockMs);
    connect(&clock_, &QTimer::timeout, this, &MainForm::runDueTicks);
    // The clock waits for Start: before it nothing moves but what the pointer moves.
    showState();
    forms::centreOnScreen(this);
}

void MainForm::unload() {
    ended_ = true;
    clock_.stop();
}

qint64 MainForm::now() { return platform::services().msecsSinceStart(); }

void MainForm::runDueTicks() {
    if (!game_ || ended_) return;
    const glidor::GameEvent e = game_->advanceTo(now());
    for (int n = game_->takeBeeps(); n > 0; --n) QApplication::beep();
    showState();
    if (e == glidor::GameEvent::GameOver) {
        endGame();
        return;
    }
    if (e == glidor::GameEvent::Goal) {
        // Asked after this tick has returned: a desktop timer does not fire again while
        // its own handler runs, so a message opened in here would stop every step.
        QMetaObject::invokeMethod(this, &MainForm::answerGoal, Qt::QueuedConnection);
    }
    // At rest nothing on the table changes by itself: no clock, no processor time.
    if (!game_->needsClock()) clock_.stop();
}

void MainForm::wakeClock() {
    if (game_ && !ended_ && game_->needsClock() && !clock_.isActive()) clock_.start();
}

void MainForm::answerGoal() {
    if (!game_ || ended_ || !game_->isWaitingForGoal()) return;
    // The message keeps events running: the pictures, the paddle limit and the end-of-game
    // check go on meanwhile, on the window's clock.
    platform::services().msgBox(QStringLiteral("OK?"));
    if (ended_) return;
    game_->goalClosed(now());
    showState();
    wakeClock();
}

void MainForm::endGame() {
    // The game has stopped every step; the window's clock stops too, so nothing moves or
    // scores behind the two messages.
    ended_ = true;
    clock_.stop();
    platform::services().msgBox(QStringLiteral("Gameover"));
    platform::services().msgBox(QStringLiteral("Game Over"));
    platform::endProgramNow();
}

void MainForm::Command1_Click() {
    if (!game_ || ended_) return;
    // What came due while the clock stood still (the speed-up above all) first.
    runDueTicks();
    if (ended_) return;
    Command2->setEnabled(true);
    Command1->setEnabled(false);
    puckHitBoxShown_ = false;
    game_->start(now());
    showState();
    wakeClock();
}

void MainForm::Command2_Click() {
    if (!game_ || ended_) return;
    game_->pose();
    Command2->setEnabled(false);
    Command1->setEnabled(true);
    if (!game_->needsClock()) clock_.stop();
}

void MainForm::mouseMoveEvent(QMouseEvent* event) {
    if (game_ && !ended_) {
        game_->pointerMoved(forms::pxToTwips(int(std::floor(event->position().x()))));
        showState();
        // At rest the paddle's picture and its limit still follow the pointer.
        wakeClock();
    }
    forms::Form::mouseMoveEvent(event);
}

MainForm::Scene MainForm::scene() const {
    const glidor::TableState& s = game_->state();
    return {game_->pictures(), s.puck, s.player, s.computer, puckHitBoxShown_};
}

void MainForm::showState() {
    const glidor::TableState& s = game_->state();
    showScore(Label1, s.playerScore, shownPlayerScore_, kScorePoints);
    showScore(Label2, s.computerScore, shownComputerScore_, kScorePoints);
    const Scene now = scene();
    if (now == shown_) return;
    shown_ = now;
    update();
}

void MainForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, table_);
    if (!game_) return;
    const Scene s = scene();

    // The hit boxes under the pictures, as filled rounds.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 110, 35));
    p.drawEllipse(pixels(s.player));
    p.setBrush(QColor(120, 20, 120));
    p.drawEllipse(pixels(s.computer));
    if (s.puckHitBoxShown) {
        p.setBrush(QColor(60, 0, 0));
        p.drawEllipse(pixels(s.puck));
    }

    const glidor::PictureSpots& at = s.pictures;
    p.drawImage(twipsToPx(at.playerLeft), twipsToPx(kPlayerPictureTop), playerPaddle_);
    p.drawImage(twipsToPx(at.computerLeft), twipsToPx(kComputerPictureTop), computerPaddle_);
    p.drawImage(twipsToPx(at.puckLeft), twipsToPx(at.puckTop), puck_);
}
