#include <gtest/gtest.h>

#include <deque>

#include "GlidorGame.h"

using glidor::Box;
using glidor::GameEvent;
using glidor::GlidorGame;
using glidor::Tick;
using glidor::TickTimers;

namespace {

// A game on a virtual clock that the test moves one millisecond at a time, as a window
// polling often would.
class GlidorPlay : public testing::Test {
  protected:
    GlidorPlay() : game([this] { return draw(); }, clock) {}

    double draw() {
        if (randoms.empty()) return 0.0;
        const double v = randoms.front();
        randoms.pop_front();
        return v;
    }

    // Moves the clock on to `until`; stops early at an event and gives it back.
    GameEvent runTo(qint64 until) {
        while (clock < until) {
            ++clock;
            const GameEvent e = game.advanceTo(clock);
            if (e != GameEvent::None) return e;
        }
        return GameEvent::None;
    }

    glidor::TableState& state() { return game.table().state(); }

    // A puck in open play far from both paddles and walls, moving straight down.
    void openPlay() {
        state().puck = {3000, 2000, 255, 255};
        state().tate = 60;
        state().yoko = 0;
        state().computer.left = 0;
    }

    std::deque<double> randoms;
    qint64 clock = 5000;
    GlidorGame game;
};

TEST(GlidorTimers, KeepTheirBeatAndCoalesceMissedTicks) {
    TickTimers timers;
    timers.start(Tick::Physics, 8, 0);
    int fired = 0;
    // Polled every 3 ms: every beat runs once, late, and the rhythm holds.
    for (qint64 t = 0; t <= 2400; t += 3)
        while (timers.takeDue(t)) ++fired;
    EXPECT_EQ(fired, 300);

    // A frame 100 ms late runs the step once, not twelve times, and the next beat is the
    // next one on the grid.
    timers.start(Tick::Physics, 8, 3000);
    EXPECT_TRUE(timers.takeDue(3100).has_value());
    EXPECT_FALSE(timers.takeDue(3100).has_value());
    EXPECT_FALSE(timers.takeDue(3103).has_value());
    EXPECT_TRUE(timers.takeDue(3104).has_value());
}

TEST(GlidorTimers, RunInTheOrderTheyFellDueAndTheLimitFirstOnATie) {
    TickTimers timers;
    timers.start(Tick::Pictures, 10, 0);    // due 10
    timers.start(Tick::Physics, 8, 0);      // due 8
    timers.start(Tick::PaddleLimit, 8, 0);  // due 8 as well
    EXPECT_EQ(timers.takeDue(20), Tick::PaddleLimit);
    EXPECT_EQ(timers.takeDue(20), Tick::Physics);
    EXPECT_EQ(timers.takeDue(20), Tick::Pictures);
    EXPECT_FALSE(timers.takeDue(20).has_value());
    timers.start(Tick::Computer, 0, 20);
    EXPECT_FALSE(timers.isRunning(Tick::Computer)) << "an interval of 0 stops a step";
}

TEST_F(GlidorPlay, SpeedsUpFromStartUpWhileThePuckWaits) {
    EXPECT_EQ(runTo(clock + 2999), GameEvent::None);
    EXPECT_EQ(state().tate, 62);
    EXPECT_EQ(runTo(clock + 1), GameEvent::None);
    EXPECT_EQ(state().tate, 63);
    EXPECT_EQ(state().yoko, 90);
    EXPECT_EQ(state().puck, glidor::layout::kPuckStart) << "nothing moves before Start";
    EXPECT_EQ(state().computer, glidor::layout::kComputerStart);

    state().yoko = -90;
    runTo(clock + 1000);
    EXPECT_EQ(state().yoko, -100);
}

TEST_F(GlidorPlay, PoseStopsThePuckAndTheComputerButNotTheSpeedUp) {
    game.start(clock);
    EXPECT_TRUE(game.hasStarted());
    runTo(clock + 100);
    game.pose();
    const Box puck = state().puck;
    const Box computer = state().computer;
    const qint32 tate = state().tate, yoko = state().yoko;
    runTo(clock + 5000);
    EXPECT_EQ(state().puck, puck);
    EXPECT_EQ(state().computer, computer);
    EXPECT_EQ(std::abs(state().tate) - std::abs(tate), 5);
    EXPECT_EQ(std::abs(state().yoko) - std::abs(yoko), 50);
}

TEST_F(GlidorPlay, OnlyAStartThatResumesCanStartASpecialShot) {
    // The first press, with the puck right under the paddle.
    state().puck = {2100, 900, 255, 255};
    game.start(clock);
    EXPECT_EQ(state().shotState, 0);
    EXPECT_EQ(state().playerShots, 0);

    game.pose();
    state().puck = {2100, 1100, 255, 255};
    state().tate = 60;
    state().yoko = 0;
    game.start(clock);
    EXPECT_EQ(state().shotState, glidor::kPlayerShot);
    EXPECT_EQ(state().playerShots, 1);
    // The shot's move draws its three values on the next physics beat.
    randoms = {0.5, 0.0, 0.0};
    runTo(clock + 8);
    EXPECT_EQ(state().puck.top, 1100 + 60 + 122);
    EXPECT_TRUE(randoms.empty());

    game.pose();
    state().puck = {2100, 1141, 255, 255};
    game.start(clock);
    EXPECT_EQ(state().playerShots, 1) << "below the band";
}

TEST_F(GlidorPlay, TheLimitRunsBeforeThePhysicsThatTestsThePaddle) {
    game.start(clock);
    runTo(clock + 7);
    // The pointer moves just before a moment when both steps fall due. Only the limited
    // paddle (3500 to 3980) is over the puck; the pointer's place (3760 to 4240) is not.
    game.pointerMoved(4000);
    state().puck = {3600, 990, 255, 255};
    state().tate = -60;
    state().yoko = 0;
    EXPECT_EQ(game.advanceTo(clock + 1), GameEvent::None);
    EXPECT_EQ(state().player.left, 3500);
    EXPECT_EQ(state().tate, 60) << "the puck bounced off the paddle at 3500";
    EXPECT_EQ(state().puck.top, 1060);
}

TEST_F(GlidorPlay, AGoalStopsPlayUntilItsMessageIsClosedThenRestarts) {
    game.start(clock);
    openPlay();
    state().puck.top = 4790;
    state().playerScore = 3;
    EXPECT_EQ(runTo(clock + 16), GameEvent::Goal);
    EXPECT_EQ(state().playerScore, 4);
    EXPECT_TRUE(game.isWaitingForGoal());
    EXPECT_FALSE(game.timers().isRunning(Tick::Physics));
    EXPECT_FALSE(game.timers().isRunning(Tick::Computer));
    EXPECT_FALSE(game.timers().isRunning(Tick::SpeedUp));

    // The message stays open for three seconds: the table stands still, its steps do not
    // grow, but the pointer's paddle and the pictures still follow.
    const glidor::TableState before = state();
    game.pointerMoved(4000);
    EXPECT_EQ(runTo(clock + 3000), GameEvent::None);
    EXPECT_EQ(state().puck, before.puck);
    EXPECT_EQ(state().tate, before.tate);
    EXPECT_EQ(state().yoko, before.yoko);
    EXPECT_EQ(state().player.left, 3500);
    EXPECT_EQ(game.pictures().playerLeft, 3500);
    game.start(clock);
    EXPECT_FALSE(game.timers().isRunning(Tick::Physics)) << "Start waits for the message";

    game.goalClosed(clock);
    EXPECT_FALSE(game.isWaitingForGoal());
    EXPECT_EQ(state().puck, (Box{1520, 1680, 255, 255}));
    EXPECT_EQ(state().player.left, 1560);
    EXPECT_EQ(state().computer.left, 1560);
    EXPECT_EQ(state().tate, 60);
    EXPECT_EQ(state().yoko, 60);
    EXPECT_EQ(game.timers().interval(Tick::SpeedUp), 2000);
    EXPECT_EQ(game.timers().interval(Tick::Physics), 8);
    EXPECT_EQ(game.timers().interval(Tick::Computer), 40);

    // The speed-up now beats every two seconds.
    game.pose();
    runTo(clock + 1999);
    EXPECT_EQ(state().tate, 60);
    runTo(clock + 1);
    EXPECT_EQ(state().tate, 61);
    EXPECT_EQ(state().yoko, 70);
}

TEST_F(GlidorPlay, TheComputersGoalPutsItsPaddleAtTheLeft) {
    game.start(clock);
    state().puck = {1500, 620, 255, 255};
    state().tate = -60;
    state().yoko = 0;
    state().player.left = 3000;
    EXPECT_EQ(runTo(clock + 16), GameEvent::Goal);
    EXPECT_EQ(state().computerScore, 1);
    EXPECT_EQ(state().playerScore, 0);
    game.goalClosed(clock);
    EXPECT_EQ(state().computer.left, 320);
    EXPECT_EQ(state().player.left, 1560);
}

TEST_F(GlidorPlay, ThePlayersTenthGoalEndsTheGameAndEverythingStops) {
    game.start(clock);
    openPlay();
    state().puck.top = 4850;
    state().playerScore = 9;
    EXPECT_EQ(runTo(clock + 8), GameEvent::Goal);
    // The goal's message is open when the end-of-game check comes round.
    EXPECT_EQ(runTo(clock + 1000), GameEvent::GameOver);
    EXPECT_TRUE(game.isOver());
    for (int t = 0; t < glidor::kTickKinds; ++t)
        EXPECT_FALSE(game.timers().isRunning(Tick(t))) << "step " << t;

    // Nothing runs or scores any more, whatever the owner does.
    const glidor::TableState after = state();
    game.goalClosed(clock);
    game.start(clock);
    EXPECT_EQ(runTo(clock + 5000), GameEvent::None);
    EXPECT_EQ(state().puck, after.puck);
    EXPECT_EQ(state().playerScore, 10);
    EXPECT_EQ(state().tate, after.tate);
}

TEST_F(GlidorPlay, AScorePastTenStillEndsTheGame) {
    state().playerScore = 11;
    EXPECT_EQ(runTo(clock + 1000), GameEvent::GameOver);
}

TEST_F(GlidorPlay, TheComputerHasNoGoalLimit) {
    state().computerScore = 10;
    EXPECT_EQ(runTo(clock + 3000), GameEvent::None);
    state().computerScore = 250;
    EXPECT_EQ(runTo(clock + 3000), GameEvent::None);
    EXPECT_FALSE(game.isOver());
}

}  // namespace
