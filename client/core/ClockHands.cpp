#include "ClockHands.h"

#include <cmath>

namespace clockhands {

namespace {

// The clock's own degree-to-radian factor; with the exact π a few hands would end one
// pixel away from where they have always ended.
constexpr double kRadiansPerDegree = 3.141592 / 180.0;

// Nearest integer, a half going to the even neighbour.
int roundHalfEven(double v) {
    const double down = std::floor(v);
    const double rest = v - down;
    if (rest > 0.5) return int(down) + 1;
    if (rest < 0.5) return int(down);
    return std::fmod(down, 2.0) == 0.0 ? int(down) : int(down) + 1;
}

}  // namespace

int hourAngle(int hour, int minute) { return roundHalfEven((hour % 12) * 30 + minute / 2.0); }

int minuteAngle(int minute) { return minute * 6; }

int secondAngle(int second) { return second * 6; }

QPoint handOffset(int angleDegrees, int length) {
    const double a = (90 - angleDegrees) * kRadiansPerDegree;
    return {roundHalfEven(std::cos(a) * length), roundHalfEven(std::sin(a) * -length)};
}

std::array<QPoint, 3> handEnds(const QTime& time) {
    return {kCentre + handOffset(hourAngle(time.hour(), time.minute()), kHourLength),
            kCentre + handOffset(minuteAngle(time.minute()), kMinuteLength),
            kCentre + handOffset(secondAngle(time.second()), kSecondLength)};
}

}  // namespace clockhands
