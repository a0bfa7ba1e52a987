#include "AirTable.h"

#include <cmath>
#include <limits>
#include <utility>

namespace glidor {
namespace {

using namespace layout;

// Positions and steps are 32-bit; a pause left running for years keeps growing the steps,
// so sums saturate instead of wrapping round.
qint32 clamped(qint64 v) {
    constexpr qint64 lo = std::numeric_limits<qint32>::min();
    constexpr qint64 hi = std::numeric_limits<qint32>::max();
    return qint32(v < lo ? lo : (v > hi ? hi : v));
}

void add(qint32& target, qint64 step) { target = clamped(qint64(target) + step); }

void reverse(qint32& step) { step = clamped(-qint64(step)); }

// Whether the puck's left edge lies over the paddle, both edges included.
bool over(const Box& paddle, const Box& puck) {
    return paddle.left <= puck.left && qint64(puck.left) <= qint64(paddle.left) + paddle.width;
}

// The whole-number part of a scaled random value, rounded down (a negative scale gives a
// value from -scale up to 0).
qint64 jitter(double r, int scale) { return qint64(std::floor(r * scale)); }

}  // namespace

AirTable::AirTable(RandomSource random) : random_(std::move(random)) {}

Scorer AirTable::physicsTick() {
    TableState& s = state_;
    Box& puck = s.puck;

    if (puck.left < 0) {
        puck.left = 0;
        reverse(s.yoko);
        add(puck.top, -20);
    }
    if (puck.left > kRightWall) {
        puck.left = kRightWall;
        reverse(s.yoko);
    }

    if (puck.top < kPlayerGoalLine) {
        ++s.computerScore;
        return Scorer::Computer;
    }
    if (puck.top > kComputerGoalLine) {
        ++s.playerScore;
        return Scorer::Player;
    }

    if (puck.top < kPlayerFace && over(s.player, puck)) {
        reverse(s.tate);
        s.shotState = 0;
        puck.top = kPlayerFace;
        ++beeps_;
    }
    if (puck.top > kComputerFace) {
        // Past the computer's face the shot is over, hit or not.
        s.shotState = 0;
        if (over(s.computer, puck)) {
            reverse(s.tate);
            puck.top = kComputerFace;
            ++beeps_;
        }
    }

    if (s.shotState == 0) {
        add(puck.top, s.tate);
        add(puck.left, s.yoko);
    } else {
        // The draws happen in this order, one per use.
        const double r1 = random_();
        add(puck.top, qint64(s.tate) + jitter(r1, 245));
        const double r2 = random_();
        add(puck.left, qint64(s.yoko) + jitter(r2, 185));
        const double r3 = random_();
        add(puck.left, qint64(s.yoko) + jitter(r3, -185));
    }
    return Scorer::None;
}

void AirTable::computerTick() {
    TableState& s = state_;
    if (qint64(s.puck.left) >= qint64(s.computer.left) + kComputerAim)
        add(s.computer.left, s.speed);
    else
        add(s.computer.left, -qint64(s.speed));
}

void AirTable::speedUpTick() {
    TableState& s = state_;
    add(s.tate, s.tate >= 0 ? 1 : -1);
    add(s.yoko, s.yoko >= 0 ? 10 : -10);
}

void AirTable::restartAfterGoal(Scorer scorer) {
    TableState& s = state_;
    if (s.speed < 0) reverse(s.speed);
    s.shotState = 0;
    s.player.left = kRestartPaddleLeft;
    s.computer.left = scorer == Scorer::Computer ? kComputerPaddleAfterItsGoal : kRestartPaddleLeft;
    s.tate = s.startVelocity;
    s.yoko = s.startVelocity;
    s.puck.top = kRestartPuckTop;
    s.puck.left = kRestartPuckLeft;
}

void AirTable::followPointer(int xTwips) {
    state_.player.left = clamped(qint64(xTwips) - state_.player.width / 2);
}

void AirTable::limitPlayerPaddle() {
    if (state_.player.left >= kPlayerPaddleLimit) state_.player.left = kPlayerPaddleLimit;
}

bool AirTable::tryPlayerShot() {
    TableState& s = state_;
    if (s.puck.top < kShotBandTop || s.puck.top > kShotBandBottom || !over(s.player, s.puck))
        return false;
    ++s.playerShots;
    s.shotState = kPlayerShot;
    return true;
}

int AirTable::takeBeeps() { return std::exchange(beeps_, 0); }

}  // namespace glidor
