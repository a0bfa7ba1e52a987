#pragma once
// Where the analog clock's hands end: angles from a time of day and end points on the
// dial, with the rounding the clock has always used (halves to the even neighbour,
// and π taken as 3.141592), so that a hand lands on the same pixel as it always did.

#include <QPoint>
#include <QTime>
#include <array>

namespace clockhands {

// The dial's centre and the hands' lengths, in pixels.
inline constexpr QPoint kCentre{80, 80};
inline constexpr int kHourLength = 40;
inline constexpr int kMinuteLength = 60;
inline constexpr int kSecondLength = 60;

// Degrees clockwise from 12 o'clock. The hour hand moves on with the minutes.
int hourAngle(int hour, int minute);
int minuteAngle(int minute);
int secondAngle(int second);

// The end of a hand of the given angle and length, relative to the centre, y downwards.
QPoint handOffset(int angleDegrees, int length);

// The ends of the hour, minute and second hands on the dial at a time of day.
std::array<QPoint, 3> handEnds(const QTime& time);

}  // namespace clockhands
