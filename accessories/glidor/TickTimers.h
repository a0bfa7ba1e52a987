#pragma once
// The game's periodic steps on a clock that the owner moves: a window feeds it the real
// time, a test a virtual one. A step runs at most once per call however late the call
// comes, the way a desktop timer coalesces the ticks it missed, so a slow frame slows
// the game down instead of speeding it up in a burst.

#include <QtGlobal>
#include <array>
#include <optional>

namespace glidor {

// Listed in the order in which ticks falling due at the same moment run: the paddle
// limit before the physics that tests the paddle, the pictures after what they show.
enum class Tick { PaddleLimit, Physics, Computer, SpeedUp, Pictures, GameOverCheck };
inline constexpr int kTickKinds = 6;

class TickTimers {
  public:
    // Starts or restarts a step: first due `intervalMs` after `now`. An interval of 0 or
    // less stops it.
    void start(Tick tick, int intervalMs, qint64 now);
    void stop(Tick tick);
    void stopAll();
    bool isRunning(Tick tick) const;
    int interval(Tick tick) const;
    // The running step due at `now` that fell due first. It is rescheduled to its next
    // beat after `now`, keeping its rhythm but skipping the beats it missed.
    std::optional<Tick> takeDue(qint64 now);
    // One beat of `tick` that lies a whole interval or more before `now`: a beat that
    // takeDue() would skip. It moves the step one beat on and says whether there was one.
    bool takeMissedBeat(Tick tick, qint64 now);

  private:
    struct Slot {
        bool running = false;
        int interval = 0;
        qint64 due = 0;
    };
    Slot& slot(Tick t) { return slots_[std::size_t(t)]; }
    const Slot& slot(Tick t) const { return slots_[std::size_t(t)]; }

    std::array<Slot, kTickKinds> slots_{};
};

}  // namespace glidor
