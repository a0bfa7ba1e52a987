/*
 * Simulates the aquarium on a clock of its own: after start(), advanceTo() moves now_ from one due
 * instant to the next and runs the frame, the timers and the waits that fall due there. Timer
 * handlers steer the fish and its mouth bubble or add lights and texts to scene_, which the next
 * frame builds afresh. Delayed effects are waits with a callback, and a running wait can also hold
 * back the timer that started it. Lengths are in twips, times in milliseconds.
 */
#include "FishTank.h"

#include <algorithm>
#include <cmath>

#include "GrumbleLines.h"

namespace dizizod {
namespace {

constexpr qint64 kFramePeriodMs = 100;
// Timer4's place among the timers: it lifts the mouth bubble.
constexpr std::size_t kLiftTimer = 3;

// Twips per tick: the fish moves this far every 200 ms on each axis its course uses, the mouth
// bubble rises this far every 50 ms.
constexpr double kStep = 80;
// The water's top limit sits just below the top strip.
constexpr double kTopLimit = 1000 - kProgressBarTopTwips;
// The fish turns upward once its lower edge is within 1500 twips of the client area's bottom.
constexpr double kBottomLimit = kClientHeightTwips - 1500;

}  // namespace

const std::vector<QPointF>& redLightCentres() {
    static const std::vector<QPointF> c = {
        {5000, 7550},  {4100, 7550},  {5010, 8000},  {4090, 8000}, {6640, 7400},
        {6530, 7800},  {6740, 7800},  {6430, 8300},  {6840, 8300}, {10500, 7900},
        {11400, 7900}, {10500, 8400}, {11400, 8400},
    };
    return c;
}

const std::vector<QPointF>& yellowLightCentres() {
    static const std::vector<QPointF> c = {{8900, 7900}, {9800, 7900}, {8900, 8350}, {9800, 8350}};
    return c;
}

// For r from 0 to 1 the result is 0 to 6, and the two end values get half the share of the others.
// For example 0.25 gives 1.5 and so 2, while 0.75 gives 4.5 and so 4.
int courseFor(double r) {
    // The default floating-point rounding mode rounds halves to even.
    return int(std::nearbyint(6 * r));
}

FishTank::FishTank(World world) : world_(std::move(world)) {
    // The order matters: advanceTo() knows Timer1 and Timer7 by their indexes 0 and 6, kLiftTimer
    // is an index too, and timers due together run from first to last.
    timers_ = {{
        {200, 0, &FishTank::timer1Step},
        {1000, 0, &FishTank::timer2Course},
        {1000, 0, &FishTank::timer3MouthBubble},
        {50, 0, &FishTank::timer4Lift},
        {1000, 0, &FishTank::timer5RedLights},
        {2000, 0, &FishTank::timer6YellowLights},
        {30000, 0, &FishTank::timer7Grumble},
    }};
}

double FishTank::random() { return world_.random ? world_.random() : 0.0; }

void FishTank::setFishSize(double widthTwips, double heightTwips) {
    fish_.width = widthTwips;
    fish_.height = heightTwips;
}

void FishTank::setOuterSize(double widthTwips, double heightTwips) {
    outerWidth_ = widthTwips;
    outerHeight_ = heightTwips;
}

// The first frame is due at once, each timer only after a full period: started at 1000, Timer1
// first ticks at 1200.
void FishTank::start(qint64 nowMs) {
    now_ = nowMs;
    for (Ticker& t : timers_) t.next = nowMs + t.period;
    nextFrame_ = nowMs;
    started_ = true;
}

// Freezing holds back frames alone; timers and waits still count.
qint64 FishTank::nextDue() const {
    qint64 due = frozen() ? INT64_MAX : nextFrame_;
    for (const Ticker& t : timers_) due = std::min(due, t.next);
    for (const Wait& w : waits_) due = std::min(due, w.end);
    return due;
}

// Like nextDue(), but lifts of a bubble that is hidden or above the top edge do not count, so a
// caller can sleep through them. advanceTo() makes up for those lifts later.
qint64 FishTank::nextShownChange() const {
    const bool bubbleSeen = mouthBubbleShown_ && mouthBubble_.top + mouthBubble_.height > 0;
    qint64 due = frozen() ? INT64_MAX : nextFrame_;
    for (std::size_t i = 0; i < timers_.size(); ++i)
        if (i != kLiftTimer || bubbleSeen) due = std::min(due, timers_[i].next);
    for (const Wait& w : waits_) due = std::min(due, w.end);
    return due;
}

// Moves every due time along with the clock, so nothing happens for the time skipped. With now_ at
// 5000 and a tick due at 5150, skipTo(65000) puts that tick at 65150, still 150 ms away.
void FishTank::skipTo(qint64 nowMs) {
    const qint64 skip = nowMs - now_;
    if (!started_ || skip <= 0) return;
    for (Ticker& t : timers_) t.next += skip;
    for (Wait& w : waits_) w.end += skip;
    nextFrame_ += skip;
    now_ = nowMs;
}

// A late call replays what was missed, in order: one second late means five Timer1 ticks, not one.
void FishTank::advanceTo(qint64 nowMs) {
    if (!started_) return;
    for (;;) {
        const qint64 due = nextDue();
        if (due > nowMs) break;
        // A frame held back by freezing may be due in the past; the clock must not go back to it.
        now_ = std::max(now_, due);
        // The frame comes first, so that what the handlers draw in the same instant
        // shows until the next one.
        drawFrameIfDue();
        // A wait lasts until strictly after its time, so a tick that falls due as it
        // ends still finds it running and is dropped.
        for (std::size_t i = 0; i < timers_.size(); ++i) {
            Ticker& t = timers_[i];
            if (t.next > now_) continue;
            // Moved on even when the tick is dropped below, so ticks keep their rhythm and the
            // loop cannot stall on this one.
            t.next += t.period;
            const bool busy =
                (i == 0 && waiting(Source::Timer1)) || (i == 6 && waiting(Source::Timer7));
            if (!busy) (this->*t.handler)();
        }
        for (std::size_t i = 0; i < waits_.size();) {
            if (waits_[i].end > now_) {
                ++i;
                continue;
            }
            // The wait is taken out before its callback runs: the callback may start another wait,
            // which can move the vector's storage, and waiting() must no longer find this one. The
            // index stays, as the next wait has slid into its place.
            Wait w = std::move(waits_[i]);
            waits_.erase(waits_.begin() + std::ptrdiff_t(i));
            if (w.then) w.then();
        }
        // The loop draws again as soon as the last wait has ended.
        drawFrameIfDue();
    }
}

void FishTank::drawFrameIfDue() {
    if (frozen() || nextFrame_ > now_) return;
    drawFrame();
    // Counted from the moment of drawing, so frames missed while frozen are not made up in a
    // burst.
    nextFrame_ = now_ + kFramePeriodMs;
}

void FishTank::startWait(Source source, int ms, std::function<void()> then) {
    waits_.push_back({now_ + ms, source, std::move(then)});
}

bool FishTank::waiting(Source source) const {
    return std::any_of(waits_.begin(), waits_.end(),
                       [source](const Wait& w) { return w.source == source; });
}

// The food shows from the next frame drawn; the fish turns to it 500 ms later, and the meal itself
// begins at a Timer1 tick after that.
void FishTank::feed() {
    // A second order while the food is being put in changes nothing.
    if (waiting(Source::Feed)) return;
    feedFlag_ = 1;
    startWait(Source::Feed, 500, [this] { moveState_ = Esada; });
}

void FishTank::timer1Step() {
    switch (moveState_) {
        case HidariUe:
            swim(false, -kStep, -kStep);
            break;
        case HidariSita:
            swim(false, -kStep, kStep);
            break;
        case Migi:
            swim(true, kStep, 0);
            break;
        case MigiUe:
            swim(true, kStep, -kStep);
            break;
        case MigiSita:
            swim(true, kStep, kStep);
            break;
        case Esada:
            esada();
            return;  // the edge rule follows the meal
        // Takes plain Hidari and any value without a case of its own.
        default:
            swim(false, -kStep, 0);
            break;
    }
    atari();
}

void FishTank::swim(bool facingRight, double dx, double dy) {
    if (facingRight)
        picture_ = frameNo_ == 0 ? FishPicture::Right0 : FishPicture::Right1;
    else
        picture_ = frameNo_ == 0 ? FishPicture::Left0 : FishPicture::Left1;
    frameNo_ = (frameNo_ + 1) % 2;
    fish_.left += dx;
    fish_.top += dy;
}

void FishTank::esada() {
    picture_ = FishPicture::Eating;
    frameNo_ = (frameNo_ + 1) % 2;
    // Waiting as Timer1 drops that timer's ticks, so the fish stays put for 600 ms before it jumps
    // to its place and the food is cleared.
    startWait(Source::Timer1, 600, [this] {
        fish_.left = outerWidth_ / 2 - 2500;
        fish_.top = outerHeight_ / 2 - 3500;
        feedFlag_ = 0;
        atari();
    });
}

// The four edge tests run in turn and each sees the course the one before it left, so a corner
// turns the fish on both axes: HidariUe at the left edge becomes MigiUe, and at the top limit then
// MigiSita.
void FishTank::atari() {
    if (fish_.left <= 0) {
        switch (moveState_) {
            case HidariUe:
                moveState_ = MigiUe;
                break;
            case HidariSita:
                moveState_ = MigiSita;
                break;
            default:
                moveState_ = Migi;
                break;
        }
    }
    if (fish_.left + fish_.width >= kClientWidthTwips) {
        switch (moveState_) {
            case MigiUe:
                moveState_ = HidariUe;
                break;
            case MigiSita:
                moveState_ = HidariSita;
                break;
            default:
                moveState_ = Hidari;
                break;
        }
    }
    // Any course but MigiUe, level ones included, leaves the top limit as HidariSita.
    if (fish_.top <= kTopLimit) moveState_ = moveState_ == MigiUe ? MigiSita : HidariSita;
    if (fish_.top + fish_.height >= kBottomLimit)
        moveState_ = moveState_ == MigiSita ? MigiUe : HidariUe;
}

void FishTank::timer2Course() {
    // Kept for timer3MouthBubble(), which has the same period and runs after this in the same
    // instant. Without a clock it is 0, which picks a new course at every tick.
    clockSecond_ = world_.secondOfMinute ? world_.secondOfMinute() : 0;
    if (clockSecond_ % 5 == 0) moveState_ = courseFor(random());
}

void FishTank::timer3MouthBubble() {
    // Lets a bubble out at seconds 3, 13, 23 and so on.
    if (clockSecond_ % 10 != 3) return;
    const bool facingRight = moveState_ == Migi || moveState_ == MigiUe || moveState_ == MigiSita;
    mouthBubble_.left = facingRight ? fish_.left + fish_.width : fish_.left - mouthBubble_.width;
    mouthBubble_.top = fish_.top + fish_.height / 4;
    mouthBubbleShown_ = true;
}

void FishTank::timer4Lift() { mouthBubble_.top -= kStep; }

// Stays lit until the next frame replaces scene_.
void FishTank::timer5RedLights() { scene_.redLights = true; }

void FishTank::timer6YellowLights() { scene_.yellowLights = true; }

void FishTank::timer7Grumble() {
    if (kiboyaki_ != 1) return;
    // A random value of 1 would give kGrumbleLineCount, one past the last line; the clamp keeps it
    // in range.
    const int k = std::clamp(int(kGrumbleLineCount * random()), 0, kGrumbleLineCount - 1);
    scene_.texts.append(grumbleText(kiname_, k));
    startWait(Source::Timer7, 10000, {});
}

void FishTank::drawFrame() {
    // A frame every 100 ms: the points' room is kept from one frame to the next.
    std::vector<QPointF> points = std::move(scene_.points);
    points.clear();
    scene_ = Scene{};
    scene_.framed = true;
    scene_.drawnAt = now_;
    scene_.food = feedFlag_ == 1;
    drawBubbles(points);
    scene_.points = std::move(points);
}

// Gives each inactive bubble a new place and speed, then records every bubble before moving it, so
// a new one shows at its starting height. One at Y 100 with speed 150 is drawn at 100, goes to -50
// and is replaced in the next frame.
void FishTank::drawBubbles(std::vector<QPointF>& drawn) {
    for (BubbleRecord& b : bubbles_) {
        if (b.Active) continue;
        b.Active = true;
        b.Y = float(std::floor(15000 * random()));
        b.Speed = float(std::floor(400 * random() + 1));
        b.X = float(std::floor(15890 * random() + 1));
    }
    drawn.reserve(bubbles_.size());
    for (BubbleRecord& b : bubbles_) {
        if (!b.Active) continue;
        drawn.emplace_back(b.X, b.Y);
        b.Y -= b.Speed;
        if (b.Y < 0) b.Active = false;
    }
}

}  // namespace dizizod
