// Where the analog clock's hands end, from times of day.

#include <gtest/gtest.h>

#include "ClockHands.h"

namespace {

struct HandsCase {
    QTime time;
    QPoint hour, minute, second;
};

TEST(ClockHands, EndsOnTheDialAtTimesOfDay) {
    // The centre is (80, 80), the hour hand is 40 long and the others 60. At 6:30:15 the hour
    // angle is 195, which puts the end 10 left and 39 down, at (70, 119). The minute hand ignores
    // the seconds and stays straight down.
    const HandsCase cases[] = {
        {QTime(3, 0, 0), {120, 80}, {80, 20}, {80, 20}},
        {QTime(6, 30, 15), {70, 119}, {80, 140}, {140, 80}},
        {QTime(15, 0, 0), {120, 80}, {80, 20}, {80, 20}},   // the afternoon on the same dial
        {QTime(23, 59, 45), {80, 40}, {74, 20}, {20, 80}},  // 360 degrees: straight up
        {QTime(9, 10, 30), {40, 77}, {132, 50}, {80, 140}},
        {QTime(0, 0, 0), {80, 40}, {80, 20}, {80, 20}},
    };
    for (const HandsCase& c : cases) {
        SCOPED_TRACE(c.time.toString(QStringLiteral("HH:mm:ss")).toStdString());
        const auto ends = clockhands::handEnds(c.time);
        EXPECT_EQ(ends[0], c.hour);
        EXPECT_EQ(ends[1], c.minute);
        EXPECT_EQ(ends[2], c.second);
    }
}

TEST(ClockHands, TheHourHandMovesOnWithTheMinutesRoundingHalvesToEven) {
    struct Case {
        int hour, minute, angle;
    };
    // The angle is 30 degrees per hour past twelve plus half a degree per minute, so odd minutes
    // land on a half: 4:07 is 123.5 and 4:09 is 124.5, and both give 124. 23:59 is 359.5 and
    // becomes 360, not 0.
    const Case cases[] = {
        {6, 30, 195}, {12, 59, 30},  {0, 59, 30},  {23, 59, 360}, {4, 7, 124},
        {4, 9, 124},  {4, 11, 126},  {4, 13, 126}, {2, 3, 62},    {2, 5, 62},
        {11, 1, 330}, {11, 59, 360}, {0, 0, 0},    {13, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
        EXPECT_EQ(clockhands::hourAngle(c.hour, c.minute), c.angle);
    }
}

TEST(ClockHands, AHandOfAnyAngleEndsAtItsLengthFromTheCentre) {
    for (int angle = 0; angle <= 360; ++angle) {
        SCOPED_TRACE(angle);
        for (int length : {clockhands::kHourLength, clockhands::kMinuteLength}) {
            const QPoint end = clockhands::handOffset(angle, length);
            const double distance = std::hypot(end.x(), end.y());
            // Rounding to whole pixels moves each coordinate by at most 0.5, so the end is off by
            // at most about 0.71, the diagonal of that.
            EXPECT_NEAR(distance, length, 0.75);
        }
    }
    // The quarters are exact, y growing downwards.
    EXPECT_EQ(clockhands::handOffset(0, 60), QPoint(0, -60));
    EXPECT_EQ(clockhands::handOffset(90, 60), QPoint(60, 0));
    EXPECT_EQ(clockhands::handOffset(180, 60), QPoint(0, 60));
    EXPECT_EQ(clockhands::handOffset(270, 60), QPoint(-60, 0));
}

}  // namespace
