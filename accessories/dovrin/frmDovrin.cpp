/*
 * Runs a reversi window. Clicks and the 100 ms timer both play through PutStone; the game object
 * then calls back to draw stones, turn them and report the end. Drawing goes in twips onto a kept
 * canvas, which paintEvent copies to the window. Flip animations wait inside a nested event loop,
 * so moving_ marks a move under way, and a close or new game asked for meanwhile is noted and
 * carried out by afterMove. load must come before play, since it prepares the picture, sprites and
 * music and starts the first game.
 */
#include "frmDovrin.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>

#include "ComputerPlayer.h"
#include "forms/Placement.h"
#include "services.h"
#include "sprites/clsKelCharacter.h"

using namespace dovrin;

namespace {

const QColor kWhiteStone(255, 255, 255);
const QColor kBlackStone(0, 0, 0);
const QColor kGreen(0, 128, 0);

// Any value other than kWhite comes out black; an empty square has no colour of its own here.
QColor stoneColour(int colour) { return colour == kWhite ? kWhiteStone : kBlackStone; }

// Paints and timer ticks go on; clicks and keys wait in the queue until the move is over.
void holdInputWait(int ms) {
    // Timer ticks are still delivered inside this loop, which is why timPut_Timer tests moving_
    // first.
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

QString pictureFile(const QString& folder) { return folder + QStringLiteral("/picture.bmp"); }

}  // namespace

frmDovrin::frmDovrin(DovrinSetup setup) : setup_(std::move(setup)) {
    // Calling an empty std::function throws, so the default goes in before any animation can run.
    if (!setup_.wait) setup_.wait = holdInputWait;
    setWindowTitle(QStringLiteral("ストレス溜まらない、「弱い」リバース"));
    // A fixed border with a close box and neither a minimise nor a maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The canvas takes its size from the window, so the client size is fixed first.
    forms::fixClientSizeTwips(this, 4605, 4590);
    setMouseTracking(true);
    canvas_.resize(width(), height(), palette().color(QPalette::Button));
    createControls();
}

frmDovrin::~frmDovrin() = default;

void frmDovrin::createControls() {
    const QStringList players{QStringLiteral("プレイヤー"), QStringLiteral("コンピュータ")};
    auto combo = [this](const QString& name, int l, int t, int w, int h) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        forms::placeTwips(c, l, t, w, h);
        c->installEventFilter(this);
        return c;
    };
    cmbPlayer[0] = combo(QStringLiteral("cmbPlayer0"), 10800, 2280, 1335, 300);
    lblPlayer[0] = forms::placedLabel(this, QStringLiteral("先手(&F)："), 11040, 600, 735, 255);
    lblPlayer[0]->setTextFormat(Qt::PlainText);
    cmbPlayer[1] = combo(QStringLiteral("cmbPlayer1"), 11040, 3360, 1335, 300);
    lblPlayer[1] = forms::placedLabel(this, QStringLiteral("後手(&S)："), 11040, 3120, 735, 255);
    lblDiff = forms::placedLabel(this, QStringLiteral("思考レベル(&L)："), 10800, 1800, 1215, 255);
    cmbDiff = combo(QStringLiteral("cmbDiff"), 11040, 4560, 855, 300);
    // QLabel turns the & letter into a shortcut for its buddy only in plain text, hence the
    // explicit format.
    for (QLabel* l : {lblPlayer[0], lblPlayer[1], lblDiff}) l->setTextFormat(Qt::PlainText);
    lblPlayer[0]->setBuddy(cmbPlayer[0]);
    lblPlayer[1]->setBuddy(cmbPlayer[1]);
    lblDiff->setBuddy(cmbDiff);
    for (int i = 0; i < 2; ++i) cmbPlayer[size_t(i)]->addItems(players);
    cmbDiff->addItems(
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    // NewGame reads index 1 as the computer, so the first side starts as a person and the second
    // as the computer.
    cmbPlayer[0]->setCurrentIndex(0);
    cmbPlayer[1]->setCurrentIndex(1);
    cmbDiff->setCurrentIndex(3);

    // Neither picture box is visible at rest: picSource only holds the strip of frames, and
    // picDest appears over a square while a stone turns.
    picSource = new PictureBox(this);
    forms::placeTwips(picSource, 10920, 840, 735, 735);
    picSource->hide();
    picDest = new PictureBox(this);
    forms::placeTwips(picDest, 10920, 240, 420, 420);
    picDest->hide();
    Text2 = new QLineEdit(this);
    forms::placeTwips(Text2, 11160, 5520, 495, 495);
    Text2->installEventFilter(this);

    setTabOrder(cmbPlayer[0], cmbPlayer[1]);
    setTabOrder(cmbPlayer[1], cmbDiff);
    setTabOrder(cmbDiff, Text2);

    // The timer is only prepared here; NewGame starts it.
    timPut = new QTimer(this);
    timPut->setInterval(100);
    connect(timPut, &QTimer::timeout, this, &frmDovrin::timPut_Timer);
}

void frmDovrin::load() {
    // Start-up position: the client area's top-left at (3510, 3330) twips.
    setGeometry(forms::twipsToPx(3510), forms::twipsToPx(3330), width(), height());
    show();
    // SetUpSprites uses the loaded picture's size and address, so loading comes first.
    picSource->LoadPicture(pictureFile(setup_.folder));
    SetUpSprites();
    if (setup_.music) setup_.music->open(setup_.folder + QStringLiteral("/BGM.MID"));
    cmbPlayer[0]->setFocus();
    NewGame();
}

bool frmDovrin::queryUnload() {
    // PutStone is still on the call stack then, perhaps waiting inside an animation, and unloading
    // now would take the sprites away from under it.
    if (moving_) {
        // The move finishes first; the window closes right after it.
        closeAfterMove_ = true;
        return false;
    }
    return true;
}

void frmDovrin::unload() {
    // With the timer stopped, no later tick can start a move or the music on a released form.
    timPut->stop();
    if (setup_.music) setup_.music->close();
    ReleaseSprites();
}

void frmDovrin::SetUpSprites() {
    flipField_.Create(picDest, 0, 0);
    flipSprite_.Create(&flipField_, &picSource->picture(), &picSource->picture(), 12);
    // Frames start 36 pixels apart, so frame 11 starts at 4 + 396 = 400.
    for (int16_t i = 0; i < 12; ++i) flipSprite_.SetPtnPic(i, int16_t(4 + 36 * i), 4, 32, 32);
    // A picture too small for the twelve frames is treated as no picture.
    const QImage& p = picSource->picture();
    // The last frame ends at 400 + 32 = 432 across and 4 + 32 = 36 down, so the picture must
    // measure at least 432 x 36.
    spritesReady_ = picSource->hasPicture() && p.width() >= 4 + 36 * 11 + 32 && p.height() >= 36;
}

void frmDovrin::ReleaseSprites() {
    // The sprite was created with a pointer to the field, so it is emptied before the field is.
    flipSprite_ = clsKelSprite();
    flipField_.Delete();
    spritesReady_ = false;
}

void frmDovrin::NewGame() {
    // The board must not be reset while PutStone is still working on it; afterMove calls back here
    // once the move is done.
    if (moving_) {
        newGameAfterMove_ = true;
        return;
    }
    game_.newGame();
    canvas_.clear(palette().color(QPalette::Button));
    canvas_.DrawPanel(70, 70, 4430, 4430, 180, QColor(255, 0, 0), QColor(0, 64, 0), 0, {},
                      Qt::black);
    for (int j = 2; j <= 8; ++j) {
        // Stone centres lie at multiples of 500, so the grid lines fall halfway between: j = 2
        // gives 750, between centres 500 and 1000.
        const int m = 500 * j - 250;
        canvas_.line(250, m, 4250, m, Qt::black);
        canvas_.line(m, 250, m, 4250, Qt::black);
    }
    for (int x = 4; x <= 5; ++x)
        for (int y = 4; y <= 5; ++y)
            canvas_.disc(500 * x, 500 * y, 200, stoneColour(game_.Board(x, y)));
    canvas_.DrawPanel(4600, 100, 5800, 1200, 100, QColor(128, 128, 128), Qt::black, 300,
                      QStringLiteral("Turn"), Qt::white);
    canvas_.DrawPanel(5900, 100, 6800, 1200, 100, QColor(128, 128, 128), kGreen, 300,
                      QStringLiteral("Color"), Qt::white);
    for (int k = kWhite; k <= kBlack; ++k)
        isHuman_[size_t(k)] = cmbPlayer[size_t(k % 2)]->currentIndex() != 1;
    // 1250 and 3250 are the grid lines for j = 3 and j = 7, so the dots sit on crossings two
    // squares in from the edges.
    for (int cx : {1250, 3250})
        for (int cy : {1250, 3250}) canvas_.ellipse(cx, cy, 30, 30, kGreen, Qt::white);
    // The game gets this form as its view, so the canvas and isHuman_ are ready before the call.
    game_.ListMovesOrPass(*this);
    if (setup_.music) {
        setup_.music->seekToStart();
        setup_.music->play();
    }
    refresh();
    // EndGame stops the timer, so a new game has to start it again; on a running timer this begins
    // a fresh 100 ms.
    timPut->start();
}

bool frmDovrin::PutStone(int sx, int sy) {
    if (moving_) return false;
    // Raised before the rules run, because the animation handles events, and lowered before
    // afterMove, because NewGame would otherwise only note the request again.
    moving_ = true;
    const bool goesOn = game_.PutStone(sx, sy, *this);
    moving_ = false;
    afterMove();
    return goesOn;
}

void frmDovrin::afterMove() {
    // A pending close wins over a pending new game. Each flag is cleared before it is acted on, so
    // a request is carried out once.
    if (closeAfterMove_) {
        closeAfterMove_ = false;
        unloadForm();
        return;
    }
    if (newGameAfterMove_) {
        newGameAfterMove_ = false;
        NewGame();
    }
}

void frmDovrin::timPut_Timer() {
    // A tick that arrives while a move is animated or its result box is open waits for
    // the move to end: it must not start a second move.
    if (moving_) return;
    KeepMusicPlaying();
    // A person's turn ends the tick here, and a nonzero HoldComputerMove puts the computer's move
    // off to a later tick.
    if (isHuman_[size_t(game_.SideToMove)] || HoldComputerMove() != 0) return;
    const std::optional<int> m = ChooseComputerMove(game_.Board, game_.SideToMove,
                                                    [] { return platform::services().random(); });
    if (m) PutStone(moveX(*m), moveY(*m));
}

void frmDovrin::KeepMusicPlaying() {
    if (!setup_.music) return;
    // The tune loops by polling: once it has run out, the next tick outside a move rewinds and
    // restarts it.
    if (setup_.music->mode().startsWith(u"stopped", Qt::CaseInsensitive)) {
        setup_.music->seekToStart();
        setup_.music->play();
    }
}

void frmDovrin::drawPlacedStone(int x, int y, int colour) {
    canvas_.disc(500 * x, 500 * y, 200, stoneColour(colour));
    refresh();
}

void frmDovrin::AnimateFlip(int x, int y, int s) {
    // The picture loaded at start-up serves while its file is there; one that appeared
    // later is only taken at the next start.
    if (!spritesReady_ || !QFileInfo::exists(pictureFile(setup_.folder))) {
        flatFlip(x, y, s);
        return;
    }
    // The box is 420 twips wide, so stepping back 210 centres it on the stone: column 3 gives 1500
    // - 210 = 1290.
    picDest->move(forms::twipsToPx(500 * x - 210), forms::twipsToPx(500 * y - 210));
    picDest->show();
    picDest->raise();
    clsKelCharacter stone;
    // An animation pace of 1 makes each AutoAnime call step one frame.
    stone.Create(&flipSprite_, 0, 0, 0, 1);
    flipField_.ClsB();
    // A stone turning black plays the strip backwards, so it starts from the last frame; SetNextPt
    // stays there once reached, so a surplus call changes nothing.
    if (s == kBlack)
        for (int i = 0; i < 12; ++i) stone.SetNextPt();
    for (int i = 0; i < 12; ++i) {
        // The character draws into the field, and the field then copies itself to picDest. The
        // frame steps only after that, so the starting frame is shown too.
        stone.Paint();
        flipField_.Paint();
        stone.AutoAnime(s == kWhite ? 0 : 1);
        setup_.wait(50);
    }
    // The finished stone goes onto the canvas before the box is hidden, so the window shows the
    // new colour underneath.
    canvas_.disc(500 * x, 500 * y, 200, stoneColour(s));
    picDest->hide();
    refresh();
}

void frmDovrin::flatFlip(int x, int y, int s) {
    const QColor oldColour = stoneColour(opponentOf(s));
    const QColor newColour = stoneColour(s);
    const struct {
        QColor colour;
        int ry;
    } steps[] = {{kGreen, 200}, {oldColour, 100}, {newColour, 100}, {newColour, 200}};
    for (const auto& step : steps) {
        canvas_.ellipse(500 * x, 500 * y, 200, step.ry, step.colour, step.colour);
        refresh();
        setup_.wait(40);
    }
}

void frmDovrin::nothingToEnclose() {
    platform::services().msgBox(QStringLiteral("挟める駒がありません。"), QStringLiteral("Dovrin"));
}

void frmDovrin::EndGame() {
    // This also ends the polling in KeepMusicPlaying, so the music stopped below stays silent
    // until NewGame.
    timPut->stop();
    QString text;
    switch (outcomeOf(game_.Board, isHuman_)) {
        case Outcome::Draw:
            text = QStringLiteral("引き分けです。");
            break;
        case Outcome::ComputerWins:
            text = QStringLiteral("コンピューターの勝ちです。");
            break;
        case Outcome::YouWin:
            text = QStringLiteral("あなたの勝ちです。");
            break;
    }
    refresh();
    platform::services().msgBox(text, QStringLiteral("Dovrin"));
    ShowMessageStrip({});
    if (setup_.music) setup_.music->stop();
}

// The strip is blacked out first, so an empty text just clears it. Lines are split at CR LF and
// placed one text height apart.
void frmDovrin::ShowMessageStrip(const QString& text) {
    canvas_.box(4750, 1500, 6650, 1950, Qt::black, Qt::black);
    if (!text.isEmpty()) {
        int y = 1500;
        for (const QString& line : text.split(QStringLiteral("\r\n"))) {
            canvas_.text(4750, y, line, QColor(0, 255, 255), false);
            y += canvas_.textHeight(false);
        }
    }
    refresh();
}

// update only queues a repaint, so the result appears when events are next handled, for instance
// during the wait between frames.
void frmDovrin::refresh() { update(); }

void frmDovrin::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, canvas_.image());
}

void frmDovrin::mousePressEvent(QMouseEvent* event) {
    if (moving_ || !isHuman_[size_t(game_.SideToMove)]) return;
    const QPoint at = event->position().toPoint();
    // The board is laid out in twips, so the click is converted before the lookup; a point that
    // yields no cell is ignored.
    const auto cell = cellAtTwips(forms::pxToTwips(at.x()), forms::pxToTwips(at.y()));
    if (cell && PutStone(cell->first, cell->second)) refresh();
}

void frmDovrin::mouseMoveEvent(QMouseEvent*) { unsetCursor(); }

// True means the key is used up, which makes eventFilter keep it from the focused control.
bool frmDovrin::handleKey(int key) {
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        NewGame();
        return true;
    }
    return false;
}

void frmDovrin::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event->key())) Form::keyPressEvent(event);
}

bool frmDovrin::eventFilter(QObject* watched, QEvent* event) {
    // The window sees every key before the control with the focus does.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return Form::eventFilter(watched, event);
}
