#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <random>

#include "FishTank.h"
#include "GrumbleLines.h"

using namespace dizizod;

namespace {

// A tank on a virtual clock. Random numbers come from `randoms` first, then `fallback`;
// the wall clock's second is startSecond plus the virtual seconds passed.
class DizizodFishTankTest : public ::testing::Test {
  protected:
    std::deque<double> randoms;
    double fallback = 0.5;
    int startSecond = 1;
    FishTank tank{FishTank::World{[this] { return int((startSecond + tank.now() / 1000) % 60); },
                                  [this] {
                                      if (randoms.empty()) return fallback;
                                      const double r = randoms.front();
                                      randoms.pop_front();
                                      return r;
                                  }}};

    void SetUp() override {
        tank.setOuterSize(12045, 9510);
        tank.setFishSize(1000, 400);
        tank.placeFish(3000, 3000);
    }
};

TEST_F(DizizodFishTankTest, EdgeRuleTurnsTheFishInTestOrder) {
    struct Case {
        const char* name;
        int state;
        double left, top, width, height;
        int expected;
    };
    const Case cases[] = {
        {"up-left into the top-left corner leaves down-right", 1, 0, 600, 1000, 400, 5},
        {"left at the left edge", 0, -10, 3000, 1000, 400, 3},
        {"down-left at the left edge", 2, 0, 3000, 1000, 400, 5},
        {"eating at the left edge", 6, -80, 3000, 1000, 400, 3},
        {"one twip off the left edge", 0, 1, 3000, 1000, 400, 0},
        {"right at the right edge", 3, 10955, 3000, 1000, 400, 0},
        {"up-right at the right edge", 4, 10955, 3000, 1000, 400, 1},
        {"down-right past the right edge", 5, 11000, 3000, 1000, 400, 2},
        {"eating at the right edge", 6, 10955, 3000, 1000, 400, 0},
        {"small fish reaches the right edge later", 3, 11490, 3000, 465, 180, 0},
        {"small fish short of it", 3, 11489, 3000, 465, 180, 3},
        {"full fish reaches it early", 3, 7305, 3000, 4650, 1800, 0},
        {"full fish short of it", 3, 7304, 3000, 4650, 1800, 3},
        {"right at the top turns down-left", 3, 3000, 640, 1000, 400, 2},
        {"up-right at the top", 4, 3000, 600, 1000, 400, 5},
        {"up-left at the top", 1, 3000, 560, 1000, 400, 2},
        {"just below the top", 1, 3000, 641, 1000, 400, 1},
        {"down-left at the bottom", 2, 3000, 6785, 1000, 400, 1},
        {"down-right at the bottom", 5, 3000, 6800, 1000, 400, 4},
        {"right at the bottom", 3, 3000, 6785, 1000, 400, 1},
        {"just above the bottom", 5, 3000, 6784, 1000, 400, 5},
        {"right edge then bottom: down-right becomes down-left, then up-left", 5, 10955, 6785, 1000,
         400, 1},
        {"open water", 4, 3000, 3000, 1000, 400, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tank.setFishSize(c.width, c.height);
        tank.placeFish(c.left, c.top);
        tank.setMoveState(c.state);
        tank.atari();
        EXPECT_EQ(tank.moveState(), c.expected);
    }
}

TEST_F(DizizodFishTankTest, EachSwimmingStateMovesAndAlternatesItsTwoFrames) {
    struct Case {
        int state;
        double dx, dy;
        FishPicture first, second;
    };
    const Case cases[] = {
        {0, -80, 0, FishPicture::Left0, FishPicture::Left1},
        {1, -80, -80, FishPicture::Left0, FishPicture::Left1},
        {2, -80, 80, FishPicture::Left0, FishPicture::Left1},
        {3, 80, 0, FishPicture::Right0, FishPicture::Right1},
        {4, 80, -80, FishPicture::Right0, FishPicture::Right1},
        {5, 80, 80, FishPicture::Right0, FishPicture::Right1},
    };
    qint64 t = 0;
    tank.start(t);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Start each case between ticks, at frame 0, in open water.
        tank.placeFish(4000, 3000);
        tank.setMoveState(c.state);
        if (tank.frameNo() != 0) {
            t += 200;
            tank.advanceTo(t);
            tank.placeFish(4000, 3000);
            tank.setMoveState(c.state);
        }
        t += 200;
        tank.advanceTo(t);
        EXPECT_EQ(tank.fishPicture(), c.first);
        EXPECT_DOUBLE_EQ(tank.fish().left, 4000 + c.dx);
        EXPECT_DOUBLE_EQ(tank.fish().top, 3000 + c.dy);
        t += 200;
        tank.advanceTo(t);
        EXPECT_EQ(tank.fishPicture(), c.second);
        EXPECT_DOUBLE_EQ(tank.fish().left, 4000 + 2 * c.dx);
        EXPECT_DOUBLE_EQ(tank.fish().top, 3000 + 2 * c.dy);
    }
}

TEST_F(DizizodFishTankTest, FeedingTimeline) {
    tank.setMoveState(Migi);
    tank.start(0);
    tank.advanceTo(1050);
    EXPECT_EQ(tank.scene().drawnAt, 1000);
    EXPECT_FALSE(tank.scene().food);
    const double leftBefore = tank.fish().left;

    tank.feed();
    EXPECT_EQ(tank.feedFlag(), 1);
    EXPECT_TRUE(tank.frozen());

    // While the food is put in, no frame is drawn, but the fish swims on.
    tank.advanceTo(1549);
    EXPECT_EQ(tank.scene().drawnAt, 1000);
    EXPECT_EQ(tank.moveState(), Migi);
    EXPECT_DOUBLE_EQ(tank.fish().left, leftBefore + 2 * 80);

    // The wait ends: the fish turns to the food, and the next frame shows it.
    tank.advanceTo(1550);
    EXPECT_EQ(tank.moveState(), Esada);
    EXPECT_FALSE(tank.frozen());
    EXPECT_EQ(tank.scene().drawnAt, 1550);
    EXPECT_TRUE(tank.scene().food);

    // The next step shows the eating picture and waits; the fish is not moved yet and
    // the steps that fall due meanwhile are dropped.
    tank.advanceTo(1600);
    EXPECT_EQ(tank.fishPicture(), FishPicture::Eating);
    EXPECT_TRUE(tank.frozen());
    const double eatingLeft = tank.fish().left;
    tank.advanceTo(2199);
    EXPECT_DOUBLE_EQ(tank.fish().left, eatingLeft);
    EXPECT_EQ(tank.feedFlag(), 1);
    EXPECT_TRUE(tank.scene().food);
    EXPECT_EQ(tank.scene().drawnAt, 1550);

    // After 600 ms: at the feeding place, fed, and the food gone from the next frame.
    tank.advanceTo(2200);
    EXPECT_DOUBLE_EQ(tank.fish().left, 12045 / 2.0 - 2500);
    EXPECT_DOUBLE_EQ(tank.fish().top, 9510 / 2.0 - 3500);
    EXPECT_EQ(tank.feedFlag(), 0);
    EXPECT_EQ(tank.scene().drawnAt, 2200);
    EXPECT_FALSE(tank.scene().food);

    // The state stays: the next step eats again at the same place.
    EXPECT_EQ(tank.moveState(), Esada);
    tank.advanceTo(2400);
    EXPECT_TRUE(tank.frozen());
    tank.advanceTo(3000);
    EXPECT_DOUBLE_EQ(tank.fish().left, 12045 / 2.0 - 2500);
    EXPECT_EQ(tank.moveState(), Esada);
}

TEST(DizizodCourseTest, SixTimesRandomRoundsHalvesToEven) {
    const std::pair<double, int> cases[] = {
        {0.0, 0},     {0.08, 0},    {0.5 / 6, 0},   {0.09, 1},    {1.5 / 6, 2},
        {2.5 / 6, 2}, {3.5 / 6, 4}, {0.75, 4},      {4.5 / 6, 4}, {0.8, 5},
        {5.5 / 6, 6}, {0.95, 6},    {0.9999999, 6},
    };
    for (const auto& [r, state] : cases) {
        SCOPED_TRACE(r);
        EXPECT_EQ(courseFor(r), state);
    }
}

TEST_F(DizizodFishTankTest, CourseChangesOnlyOnEveryFifthSecond) {
    startSecond = 3;  // Timer2 reads 4 at 1 s, 5 at 2 s
    tank.setMoveState(Migi);
    tank.start(0);
    tank.advanceTo(999);
    randoms = {0.95};  // taken by the course change, if there is one
    tank.advanceTo(1000);
    EXPECT_EQ(tank.clockSecond(), 4);
    EXPECT_EQ(tank.moveState(), Migi);
    tank.advanceTo(1999);
    randoms = {0.2};  // 1.2 → up-left
    tank.advanceTo(2000);
    EXPECT_EQ(tank.clockSecond(), 5);
    EXPECT_EQ(tank.moveState(), HidariUe);
}

TEST_F(DizizodFishTankTest, CourseChangeToEatingWithoutFoodShowsTheEatingFishAtTheFeedingPlace) {
    startSecond = 4;
    tank.setMoveState(Hidari);
    tank.start(0);
    tank.advanceTo(999);
    randoms = {0.95};
    tank.advanceTo(1000);
    ASSERT_EQ(tank.moveState(), Esada);
    tank.advanceTo(1200);
    EXPECT_EQ(tank.fishPicture(), FishPicture::Eating);
    tank.advanceTo(1800);
    EXPECT_DOUBLE_EQ(tank.fish().left, 12045 / 2.0 - 2500);
    EXPECT_EQ(tank.feedFlag(), 0);
    EXPECT_FALSE(tank.scene().food);
}

TEST_F(DizizodFishTankTest, MouthBubbleSitsBesideTheMouthAndRises) {
    struct Case {
        const char* name;
        int state;
        bool rightSide;
    };
    const Case cases[] = {
        {"facing right", Migi, true},   {"up-right", MigiUe, true},
        {"down-right", MigiSita, true}, {"facing left", Hidari, false},
        {"up-left", HidariUe, false},   {"eating", Esada, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FishTank t{FishTank::World{[] { return 3; }, [] { return 0.5; }}};
        t.setOuterSize(12045, 9510);
        t.setFishSize(1000, 400);
        t.placeFish(3000, 3000);
        t.setMoveState(c.state);
        t.start(0);
        EXPECT_FALSE(t.mouthBubbleShown());
        t.advanceTo(999);
        EXPECT_FALSE(t.mouthBubbleShown());
        // Timer2 stores second 3, Timer3 places the bubble, Timer4 lifts it in the
        // same instant.
        t.advanceTo(1000);
        ASSERT_TRUE(t.mouthBubbleShown());
        const TwipsRect fish = t.fish();
        EXPECT_DOUBLE_EQ(t.mouthBubble().left,
                         c.rightSide ? fish.left + fish.width : fish.left - 435);
        EXPECT_DOUBLE_EQ(t.mouthBubble().top, fish.top + fish.height / 4 - 80);
        t.advanceTo(1500);
        EXPECT_DOUBLE_EQ(t.mouthBubble().top, fish.top + fish.height / 4 - 11 * 80);
    }
}

TEST_F(DizizodFishTankTest, NoMouthBubbleOnOtherSeconds) {
    startSecond = 4;  // seconds 5 to 12 are read, then 13
    tank.start(0);
    tank.advanceTo(8000);
    EXPECT_FALSE(tank.mouthBubbleShown());
    tank.advanceTo(9000);
    EXPECT_TRUE(tank.mouthBubbleShown());
}

TEST_F(DizizodFishTankTest, BubblePointsAreArmedDrawnAndRebornPastTheTop) {
    // The first frame arms all 201 records, three draws each: Y, speed, X.
    randoms = {0.0, 0.5, 0.5};
    tank.start(0);
    tank.advanceTo(0);
    const auto& points = tank.scene().points;
    ASSERT_EQ(points.size(), std::size_t(kBubbleCount));
    // Record 0 came in at the very top: drawn once there, then gone.
    EXPECT_EQ(points[0], QPointF(7946, 0));
    EXPECT_FALSE(tank.bubbles()[0].Active);
    // The others: Y 7500, speed 201, X 7946; drawn, then lifted.
    EXPECT_EQ(points[1], QPointF(7946, 7500));
    EXPECT_FLOAT_EQ(tank.bubbles()[1].Y, 7500 - 201);
    EXPECT_FLOAT_EQ(tank.bubbles()[1].Speed, 201);

    // Only record 0 is armed again in the next frame, with the next three draws.
    randoms = {0.99, 0.0, 0.0};
    tank.advanceTo(100);
    ASSERT_EQ(tank.scene().points.size(), std::size_t(kBubbleCount));
    EXPECT_EQ(tank.scene().points[0], QPointF(1, 14850));
    EXPECT_EQ(tank.scene().points[1], QPointF(7946, 7299));
    EXPECT_FLOAT_EQ(tank.bubbles()[0].Speed, 1);
    EXPECT_TRUE(randoms.empty());
}

TEST_F(DizizodFishTankTest, GrumbleLineHoldsTheFrameForTenSeconds) {
    tank.start(0);
    tank.advanceTo(29999);
    EXPECT_TRUE(tank.scene().texts.isEmpty());
    randoms = {9.5 / 16};  // line 9; the second read at 30 s is 31, no course change
    tank.advanceTo(30000);
    ASSERT_EQ(tank.scene().texts.size(), 1);
    EXPECT_EQ(tank.scene().texts[0], QStringLiteral("ご主人はん。") + grumbleLine(9));
    EXPECT_TRUE(tank.frozen());

    // The fish goes on swimming meanwhile; the line stays until the wait ends.
    const double left = tank.fish().left;
    tank.advanceTo(39999);
    EXPECT_NE(tank.fish().left, left);
    EXPECT_EQ(tank.scene().texts.size(), 1);
    EXPECT_EQ(tank.scene().drawnAt, 30000);
    tank.advanceTo(40000);
    EXPECT_TRUE(tank.scene().texts.isEmpty());
    EXPECT_EQ(tank.scene().drawnAt, 40000);
}

TEST_F(DizizodFishTankTest, NoGrumblingWhenItIsOff) {
    tank.setGrumbling(false);
    tank.start(0);
    tank.advanceTo(30000);
    EXPECT_TRUE(tank.scene().texts.isEmpty());
    EXPECT_FALSE(tank.frozen());
    EXPECT_EQ(tank.scene().drawnAt, 30000);
}

TEST_F(DizizodFishTankTest, LightsFlashUntilTheNextFrame) {
    tank.start(0);
    tank.advanceTo(1000);
    EXPECT_TRUE(tank.scene().redLights);
    EXPECT_FALSE(tank.scene().yellowLights);
    tank.advanceTo(1100);
    EXPECT_FALSE(tank.scene().redLights);
    tank.advanceTo(2000);
    EXPECT_TRUE(tank.scene().redLights);
    EXPECT_TRUE(tank.scene().yellowLights);
    tank.advanceTo(2100);
    EXPECT_FALSE(tank.scene().yellowLights);
}

TEST_F(DizizodFishTankTest, SkippingAheadKeepsEverythingWhereItStood) {
    tank.setMoveState(Migi);
    tank.start(0);
    tank.advanceTo(1050);
    tank.feed();
    const TwipsRect fish = tank.fish();
    tank.skipTo(3'600'000);
    EXPECT_DOUBLE_EQ(tank.fish().left, fish.left);
    EXPECT_EQ(tank.moveState(), Migi);
    // The feeding wait still has its 500 ms to go, from the new time on.
    tank.advanceTo(3'600'000 + 499);
    EXPECT_EQ(tank.moveState(), Migi);
    EXPECT_DOUBLE_EQ(tank.fish().left, fish.left + 2 * 80);
    tank.advanceTo(3'600'000 + 500);
    EXPECT_EQ(tank.moveState(), Esada);
}

TEST(DizizodGrumbleLinesTest, SixteenLinesInOrderAndAnInventedWriter) {
    EXPECT_EQ(grumbleLine(0), QStringLiteral("ワテ？　ワテの名前はアロちゃん言いますの。"));
    EXPECT_EQ(
        grumbleLine(15),
        QStringLiteral("何か悩みでもあるような顔でんなあ。ひとつ、その悩みこのアロちゃんに・・・"));
    EXPECT_TRUE(
        grumbleLine(9).startsWith(QStringLiteral("ま、まま、待って！　今哲学してますのや。")));
    EXPECT_TRUE(grumbleLine(9).endsWith(QStringLiteral("の・・・？")));
    EXPECT_EQ(grumbleText(QStringLiteral("ご主人"), 4),
              QStringLiteral("ご主人はん。まあ、何とかなりまっしゃろ！"));
}

}  // namespace

// The window sleeps until something it shows may change: the lifts of a mouth bubble
// that has risen out of the water are left to the next wake. Between wakes nothing
// shown may change, and at each wake the tank must stand exactly as one stepped at
// every tick.
TEST(DizizodFishTankWakes, WakingOnlyForShownChangesLeavesTheTankAsEveryTickWould) {
    const auto world = [](FishTank& tank, std::uint32_t seed) {
        auto random = std::make_shared<std::mt19937>(seed);
        return FishTank::World{
            [&tank] { return int((7 + tank.now() / 1000) % 60); },
            [random] { return std::uniform_real_distribution<double>(0, 1)(*random); }};
    };
    FishTank every{{}};
    FishTank woken{{}};
    every = FishTank(world(every, 11));
    woken = FishTank(world(woken, 11));
    for (FishTank* t : {&every, &woken}) {
        t->setOuterSize(12045, 9510);
        t->setFishSize(2325, 900);
        t->placeFish(5000, 4000);
        t->setMoveState(Migi);
        t->start(0);
    }
    int wakes = 0;
    int ticks = 0;
    while (woken.now() < 60000) {
        const qint64 next = woken.nextShownChange();
        ASSERT_GE(next, woken.nextDue());
        while (every.nextDue() < next) {
            every.advanceTo(every.nextDue());
            ++ticks;
            SCOPED_TRACE(every.now());
            EXPECT_TRUE(!every.mouthBubbleShown() ||
                        every.mouthBubble().top + every.mouthBubble().height <= 0);
            EXPECT_EQ(every.fishPicture(), woken.fishPicture());
            EXPECT_EQ(every.fish().left, woken.fish().left);
            EXPECT_EQ(every.fish().top, woken.fish().top);
            EXPECT_EQ(every.scene().points, woken.scene().points);
            EXPECT_EQ(every.scene().texts, woken.scene().texts);
            EXPECT_EQ(every.scene().food, woken.scene().food);
        }
        every.advanceTo(next);
        woken.advanceTo(next);
        ++ticks;
        ++wakes;
        SCOPED_TRACE(next);
        ASSERT_EQ(every.mouthBubbleShown(), woken.mouthBubbleShown());
        ASSERT_EQ(every.mouthBubble().top, woken.mouthBubble().top);
        ASSERT_EQ(every.fish().left, woken.fish().left);
        ASSERT_EQ(every.fish().top, woken.fish().top);
        ASSERT_EQ(every.moveState(), woken.moveState());
        ASSERT_EQ(every.scene().points, woken.scene().points);
        ASSERT_EQ(every.scene().texts, woken.scene().texts);
    }
    // The bubble is out of sight most of the time, so most lifts wake nothing.
    EXPECT_LT(wakes, ticks * 3 / 4);
}
