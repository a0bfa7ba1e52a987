/*
 * Drives the table from a set of periodic timers and turns goals and the player's win into events
 * for the owner. advanceTo() takes the due ticks one at a time and passes them to run(), which
 * moves the table or reports an event. A goal stops the moving steps until goalClosed() restarts
 * them, while the picture, paddle-limit and end-of-game steps go on. Only the player's score can
 * end the game.
 */
#include "GlidorGame.h"

#include <utility>

namespace glidor {

GlidorGame::GlidorGame(RandomSource random, qint64 now) : table_(std::move(random)) {
    timers_.start(Tick::SpeedUp, intervals::kSpeedUpBeforeFirstGoal, now);
    timers_.start(Tick::Pictures, intervals::kPictures, now);
    timers_.start(Tick::PaddleLimit, intervals::kPaddleLimit, now);
    timers_.start(Tick::GameOverCheck, intervals::kGameOverCheck, now);
    // Starts the pictures on their boxes; left at zero they would differ, and needsClock() would
    // ask for a clock before Start.
    showBoxesInPictures();
}

GameEvent GlidorGame::advanceTo(qint64 now) {
    // Beats missed at rest are made up one by one: five of them turn the starting steps of 60 into
    // 65 vertically and 110 horizontally.
    if (!isRunning() && !isWaitingForGoal()) {
        while (timers_.takeMissedBeat(Tick::SpeedUp, now)) table_.speedUpTick();
    }
    while (!over_) {
        const std::optional<Tick> due = timers_.takeDue(now);
        if (!due) break;
        const GameEvent e = run(*due);
        if (e != GameEvent::None) return e;
    }
    return GameEvent::None;
}

GameEvent GlidorGame::run(Tick tick) {
    switch (tick) {
        case Tick::PaddleLimit:
            table_.limitPlayerPaddle();
            break;
        case Tick::Physics: {
            const Scorer scorer = table_.physicsTick();
            if (scorer == Scorer::None) break;
            timers_.stop(Tick::Physics);
            timers_.stop(Tick::Computer);
            timers_.stop(Tick::SpeedUp);
            pendingGoal_ = scorer;
            return GameEvent::Goal;
        }
        case Tick::Computer:
            table_.computerTick();
            break;
        case Tick::SpeedUp:
            table_.speedUpTick();
            break;
        case Tick::Pictures:
            showBoxesInPictures();
            break;
        case Tick::GameOverCheck:
            // At or past the winning score: a second goal scored within the same second
            // must not let the game run on for ever.
            if (table_.state().playerScore < kWinningScore) break;
            // Everything stops before the owner shows its messages, so nothing moves or
            // scores while they are open.
            timers_.stopAll();
            over_ = true;
            return GameEvent::GameOver;
    }
    return GameEvent::None;
}

bool GlidorGame::needsClock() const {
    if (over_) return false;
    if (isRunning() || isWaitingForGoal()) return true;
    // The speed-up is not counted here, since advanceTo() makes up its missed beats later.
    const TableState& s = table_.state();
    if (s.playerScore >= kWinningScore) return true;
    return pictures_ != boxSpots() || s.player.left > layout::kPlayerPaddleLimit;
}

void GlidorGame::start(qint64 now) {
    // While a goal waits, the puck is still past the line, and restarting the physics would score
    // it again.
    if (over_ || isWaitingForGoal()) return;
    TableState& s = table_.state();
    timers_.start(Tick::Computer, intervals::kComputer, now);
    timers_.start(Tick::Physics, intervals::kPhysics, now);
    // The start velocity is 0 until the first press, which tells that press from a resumption;
    // only a resumption may try the special shot.
    if (s.startVelocity != kStartVelocity) {
        s.startVelocity = kStartVelocity;
        return;
    }
    table_.tryPlayerShot();
}

void GlidorGame::pose() {
    timers_.stop(Tick::Physics);
    timers_.stop(Tick::Computer);
}

void GlidorGame::goalClosed(qint64 now) {
    if (over_ || !isWaitingForGoal()) return;
    // Clearing the pending goal as it is read makes a second call return early.
    table_.restartAfterGoal(std::exchange(pendingGoal_, Scorer::None));
    timers_.start(Tick::Physics, intervals::kPhysics, now);
    timers_.start(Tick::Computer, table_.state().computerInterval, now);
    timers_.start(Tick::SpeedUp, intervals::kSpeedUpAfterGoal, now);
}

PictureSpots GlidorGame::boxSpots() const {
    const TableState& s = table_.state();
    return {s.player.left, s.computer.left, s.puck.left, s.puck.top};
}

void GlidorGame::showBoxesInPictures() { pictures_ = boxSpots(); }

}  // namespace glidor
