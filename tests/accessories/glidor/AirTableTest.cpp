/*
 * Checks the rules of the table one step at a time, without a window or a clock. A test builds a
 * table with a random source of its own, writes the starting values through state(), calls one
 * step and reads the outcome from the same live state. What a test does not set keeps the value of
 * a fresh table, and some cases depend on that. The cases sit in pairs on both sides of a limit,
 * since a comparison that is off by one twip would change play.
 */
#include <gtest/gtest.h>

#include <deque>
#include <limits>

#include "AirTable.h"

using glidor::AirTable;
using glidor::Box;
using glidor::Scorer;
using glidor::TableState;

namespace {

// Random values from a list; drawing past its end fails the test.
struct Script {
    // A test gives only the values it expects to be drawn. With an empty list, a single draw fails
    // the test.
    std::deque<double> values;
    int draws = 0;
    // The returned function keeps a pointer to this Script, so the Script must be declared before
    // the table that uses it and must not be moved.
    glidor::RandomSource source() {
        return [this] {
            ++draws;
            if (values.empty()) {
                // The failure is recorded without ending the test, so a number still has to be
                // returned.
                ADD_FAILURE() << "an unscripted random draw";
                return 0.0;
            }
            const double v = values.front();
            values.pop_front();
            return v;
        };
    }
};

// A tick's starting point: the puck, its steps and shot state, and the paddles' Left.
struct Before {
    Box puck;
    // tate is added to the puck's Top and yoko to its Left. A positive tate moves the puck down,
    // towards the computer's side.
    qint32 tate, yoko, shotState, playerLeft, computerLeft;
};

// What the tick leaves: the puck's place, its steps and shot state, who scored, beeps.
struct After {
    qint32 left, top, tate, yoko, shotState;
    Scorer scorer;
    int beeps;
};

// The text names the case when an expectation fails, as one loop runs them all.
struct TickCase {
    const char* what;
    Before before;
    After after;
};

// A puck past a wall or at a paddle is first put on a fixed line, then its step is reversed and
// added. At the left wall -10 becomes 0 and Top 2000 - 20 = 1980, and the move leads to (70,
// 2040). The player's paddle puts Top at 1000, so 990 ends at 1060 or 940, and the computer's at
// 4480, so 4490 ends at 4420. Paddle edges count as hits: 2040 + 480 = 2520 bounces and 2521 does
// not. Goals need Top below 600 or above 4800.
TEST(AirTableTick, OneTickFromEachEdge) {
    // The player's paddle is 480 wide, the computer's 615.
    // clang-format off
    const TickCase cases[] = {
        {"left wall: clamped, reversed, raised by 20, then moved",
         {{-10, 2000, 255, 255}, 60, -70, 0, 2040, 1200},   {70, 2040, 60, 70, 0, Scorer::None, 0}},
        {"right wall: clamped and reversed, not raised",
         {{4000, 2000, 255, 255}, 60, 60, 0, 2040, 1200},   {3900, 2060, 60, -60, 0, Scorer::None, 0}},
        {"on the left wall's line nothing bounces",
         {{0, 2000, 255, 255}, 60, -60, 0, 2040, 1200},     {-60, 2060, 60, -60, 0, Scorer::None, 0}},
        {"on the right wall's line nothing bounces",
         {{3960, 2000, 255, 255}, 60, 60, 0, 2040, 1200},   {4020, 2060, 60, 60, 0, Scorer::None, 0}},
        {"player's paddle, puck at its right edge: the shot ends too",
         {{2520, 990, 255, 255}, -60, 60, 10, 2040, 1200},  {2580, 1060, 60, 60, 0, Scorer::None, 1}},
        {"player's paddle, puck at its left edge",
         {{2040, 990, 255, 255}, -60, 60, 0, 2040, 1200},   {2100, 1060, 60, 60, 0, Scorer::None, 1}},
        {"one twip right of the player's paddle",
         {{2521, 990, 255, 255}, -60, 60, 0, 2040, 1200},   {2581, 930, -60, 60, 0, Scorer::None, 0}},
        {"the player's paddle bounces a puck moving down too",
         {{2100, 990, 255, 255}, 60, 60, 0, 2040, 1200},    {2160, 940, -60, 60, 0, Scorer::None, 1}},
        {"beside the computer's paddle: the shot ends, the puck goes on",
         {{3000, 4490, 255, 255}, 60, 60, 10, 2040, 1200},  {3060, 4550, 60, 60, 0, Scorer::None, 0}},
        {"computer's paddle, puck at its right edge",
         {{1815, 4490, 255, 255}, 60, 60, 0, 2040, 1200},   {1875, 4420, -60, 60, 0, Scorer::None, 1}},
        {"exactly on the player's goal line: in play",
         {{1500, 600, 255, 255}, -60, 60, 0, 0, 1200},      {1560, 540, -60, 60, 0, Scorer::None, 0}},
        {"exactly on the computer's goal line: in play",
         {{3000, 4800, 255, 255}, 60, 60, 0, 2040, 1200},   {3060, 4860, 60, 60, 0, Scorer::None, 0}},
        {"past the player's line: the computer scores, nothing moves",
         {{1500, 599, 255, 255}, -60, 60, 0, 0, 1200},      {1500, 599, -60, 60, 0, Scorer::Computer, 0}},
        {"past the computer's line: the player scores",
         {{3000, 4801, 255, 255}, 60, 60, 0, 2040, 1200},   {3000, 4801, 60, 60, 0, Scorer::Player, 0}},
        {"the wall comes before the goal",
         {{-10, 610, 255, 255}, -60, -70, 0, 2040, 1200},   {0, 590, -60, 70, 0, Scorer::Computer, 0}},
    };
    // clang-format on
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.what);
        Script random;
        AirTable table(random.source());
        TableState& s = table.state();
        const Before& in = c.before;
        const After& out = c.after;
        s.puck = in.puck;
        s.tate = in.tate;
        s.yoko = in.yoko;
        s.shotState = in.shotState;
        s.player.left = in.playerLeft;
        s.computer.left = in.computerLeft;
        // In the last case the wall's lift takes the puck from 610 to 590, past the line at 600,
        // so the goal is found in the same tick. A goal returns before the move, which is why the
        // puck keeps its place.
        EXPECT_EQ(table.physicsTick(), out.scorer);
        EXPECT_EQ(s.puck.left, out.left);
        EXPECT_EQ(s.puck.top, out.top);
        EXPECT_EQ(s.tate, out.tate);
        EXPECT_EQ(s.yoko, out.yoko);
        EXPECT_EQ(s.shotState, out.shotState);
        // Only paddle hits beep, not walls or goals.
        EXPECT_EQ(table.takeBeeps(), out.beeps);
        EXPECT_EQ(random.draws, 0) << "ordinary play draws nothing";
        // Both scores start at 0, so this also shows that a goal counts for one side only.
        EXPECT_EQ(s.playerScore, out.scorer == Scorer::Player ? 1 : 0);
        EXPECT_EQ(s.computerScore, out.scorer == Scorer::Computer ? 1 : 0);
    }
}

// The expected places fit Top + 60 + floor(245 * r1) and Left + 60 + floor(185 * r2) + 60 +
// floor(-185 * r3), so the sideways step counts twice. For 0.5 these are 122, 92 and -93. For r3 =
// 0.001 the product is -0.185, which rounds down to -1 and gives 1619. The values differ within a
// case so that a changed order of draws is noticed.
TEST(AirTableTick, SpecialShotDrawsThreeValuesInOrderAndRoundsDown) {
    struct Case {
        double r1, r2, r3;
        qint32 top, left;
    } const cases[] = {
        // From (1500, 2000), both steps 60.
        {0.0, 0.0, 0.0, 2060, 1620},
        {0.2, 0.4, 0.6, 2000 + 60 + 49, 1500 + 60 + 74 + 60 - 111},
        {0.5, 0.5, 0.5, 2000 + 60 + 122, 1500 + 60 + 92 + 60 - 93},
        // The largest jitters: +244 down, +184 and -185 across.
        {0.9999, 0.9999, 0.9999, 2000 + 60 + 244, 1500 + 60 + 184 + 60 - 185},
        // A negative product rounds down, never towards zero.
        {0.0, 0.0, 0.001, 2060, 1619},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r1 << ' ' << c.r2 << ' ' << c.r3);
        Script random{{c.r1, c.r2, c.r3}};
        AirTable table(random.source());
        TableState& s = table.state();
        // Top 2000 is clear of both paddles, so the shot is not ended. Both steps are the 60 of a
        // fresh table.
        s.puck = {1500, 2000, 255, 255};
        s.shotState = glidor::kPlayerShot;
        EXPECT_EQ(table.physicsTick(), Scorer::None);
        EXPECT_EQ(s.puck.top, c.top);
        EXPECT_EQ(s.puck.left, c.left);
        EXPECT_EQ(random.draws, 3);
        EXPECT_EQ(s.shotState, glidor::kPlayerShot) << "the shot goes on in open play";
    }
}

// The paddle is dealt with before the shot's jitter. The puck is put at 1000 and the reversed step
// of 80 leads to 1080, so the tick is an ordinary one and the empty script stays untouched.
TEST(AirTableTick, TheShotEndsAtThePlayersPaddleBeforeAnyDraw) {
    Script random;
    AirTable table(random.source());
    TableState& s = table.state();
    s.puck = {2100, 900, 255, 255};
    s.tate = -80;
    s.shotState = glidor::kPlayerShot;
    table.physicsTick();
    EXPECT_EQ(s.shotState, 0);
    EXPECT_EQ(s.puck.top, 1080);
    EXPECT_EQ(random.draws, 0);
}

// The computer aims with a point 280 from its paddle's left edge: 1200 + 280 = 1480. A puck at or
// beyond it sends the paddle 300 to the right, any other 300 to the left. There is no dead zone,
// so the paddle moves on each tick.
TEST(AirTableComputer, FollowsThePuckByItsAimWithoutStayingOnTheTable) {
    struct Case {
        qint32 puckLeft, paddleLeft, after;
    } const cases[] = {
        {1480, 1200, 1500},  // puck exactly at the aim: right
        {1479, 1200, 900},   // one twip short: left
        {0, 100, -200},      // and off the table's left edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.puckLeft);
        AirTable table([] { return 0.0; });
        table.state().puck.left = c.puckLeft;
        table.state().computer.left = c.paddleLeft;
        table.computerTick();
        EXPECT_EQ(table.state().computer.left, c.after);
    }
}

// The vertical step grows by 1 and the sideways one by 10, away from zero. A step of 0 counts as
// positive, so 0 becomes 1 or 10.
TEST(AirTableSpeedUp, GrowsBothStepsInTheirDirectionOfTravel) {
    struct Case {
        qint32 tate, yoko, tateAfter, yokoAfter;
    } const cases[] = {
        {60, 60, 61, 70},
        {63, -90, 64, -100},
        {-5, 0, -6, 10},
        {0, -1, 1, -11},
        // Years of pause: the steps stop at the largest 32-bit value instead of wrapping.
        {std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::min() + 3,
         std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tate << ' ' << c.yoko);
        AirTable table([] { return 0.0; });
        table.state().tate = c.tate;
        table.state().yoko = c.yoko;
        table.speedUpTick();
        EXPECT_EQ(table.state().tate, c.tateAfter);
        EXPECT_EQ(table.state().yoko, c.yokoAfter);
    }
}

// The first tick would pass the 32-bit range and stops at its largest value. The next finds the
// puck beyond the right wall, puts it at 3960 and reverses the step. That stays in range, because
// the largest value can be negated, unlike the smallest.
TEST(AirTableTick, AHugeStepSaturatesAndTheWallCatchesThePuck) {
    AirTable table([] { return 0.0; });
    TableState& s = table.state();
    s.puck = {3000, 2000, 255, 255};
    // Without a vertical step the puck stays at Top 2000, away from paddles and goals, so only the
    // wall can act.
    s.tate = 0;
    s.yoko = std::numeric_limits<qint32>::max();
    table.physicsTick();
    EXPECT_EQ(s.puck.left, std::numeric_limits<qint32>::max());
    table.physicsTick();
    EXPECT_EQ(s.puck.left, 3960 - std::numeric_limits<qint32>::max());
    EXPECT_EQ(s.yoko, -std::numeric_limits<qint32>::max());
}

TEST(AirTableGoal, RestartPlacesDependOnTheScorer) {
    for (const Scorer scorer : {Scorer::Player, Scorer::Computer}) {
        SCOPED_TRACE(scorer == Scorer::Player ? "player's goal" : "computer's goal");
        AirTable table([] { return 0.0; });
        TableState& s = table.state();
        // The values that follow all differ from those expected after the restart, so one that was
        // not reset would show. Both steps return to this start velocity.
        s.startVelocity = 60;
        s.tate = -75;
        s.yoko = -150;
        s.speed = -300;
        s.shotState = glidor::kPlayerShot;
        s.player.left = 3500;
        s.computer.left = 2500;
        s.puck = {200, 5000, 255, 255};
        table.restartAfterGoal(scorer);
        EXPECT_EQ(s.player.left, 1560);
        // After its own goal the computer starts at the far left, otherwise level with the player.
        EXPECT_EQ(s.computer.left, scorer == Scorer::Player ? 1560 : 320);
        EXPECT_EQ(s.puck, (Box{1520, 1680, 255, 255}));
        EXPECT_EQ(s.tate, 60);
        EXPECT_EQ(s.yoko, 60);
        EXPECT_EQ(s.speed, 300);
        EXPECT_EQ(s.shotState, 0);
    }
}

// Half the paddle's width of 480 is taken from the pointer, so 100 gives 100 - 240 = -140.
// Following and limiting are separate steps: 4000 gives 3760 until the limit cuts it to 3500, and
// 3739 gives 3499, which the limit leaves alone.
TEST(AirTablePlayer, PointerCentresThePaddleAndOnlyTheLimitStopsItOnTheRight) {
    AirTable table([] { return 0.0; });
    TableState& s = table.state();
    table.followPointer(100);
    EXPECT_EQ(s.player.left, -140) << "no left limit";
    table.limitPlayerPaddle();
    EXPECT_EQ(s.player.left, -140);
    table.followPointer(4000);
    EXPECT_EQ(s.player.left, 3760);
    table.limitPlayerPaddle();
    EXPECT_EQ(s.player.left, 3500);
    table.followPointer(3739);
    table.limitPlayerPaddle();
    EXPECT_EQ(s.player.left, 3499);
    EXPECT_EQ(s.player.top, 840) << "the paddle never moves up or down";
}

// The puck's Top must lie from 840 to 1140 and its Left from 2040 to 2520, ends included. The
// paddle is not placed here, so these edges are those of a fresh table, whose paddle is at 2040.
TEST(AirTablePlayer, SpecialShotStartsOnlyWithThePuckAtThePaddle) {
    struct Case {
        const char* what;
        qint32 left, top;
        bool shot;
    } const cases[] = {
        {"right under the paddle", 2100, 900, true},
        {"top of the band", 2100, 840, true},
        {"bottom of the band", 2100, 1140, true},
        {"one twip below the band", 2100, 1141, false},
        {"one twip above the band", 2100, 839, false},
        {"at the paddle's left edge", 2040, 900, true},
        {"one twip left of the paddle", 2039, 900, false},
        {"at the paddle's right edge", 2520, 900, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AirTable table([] { return 0.0; });
        TableState& s = table.state();
        s.puck.left = c.left;
        s.puck.top = c.top;
        EXPECT_EQ(table.tryPlayerShot(), c.shot);
        // A refused try must leave no trace, so the state and the count of shots are checked as
        // well as the answer.
        EXPECT_EQ(s.shotState, c.shot ? glidor::kPlayerShot : 0);
        EXPECT_EQ(s.playerShots, c.shot ? 1 : 0);
    }
}

}  // namespace
