/*
 * Keeps one slot per kind of step, holding its interval and next due time, and compares them with
 * the time the caller passes in. A running slot has a positive interval, which the division in
 * takeDue() relies on.
 */
#include "TickTimers.h"

namespace glidor {

void TickTimers::start(Tick tick, int intervalMs, qint64 now) {
    Slot& s = slot(tick);
    if (intervalMs <= 0) {
        s = Slot{};
        return;
    }
    s.running = true;
    s.interval = intervalMs;
    s.due = now + intervalMs;
}

void TickTimers::stop(Tick tick) { slot(tick).running = false; }

void TickTimers::stopAll() {
    for (Slot& s : slots_) s.running = false;
}

bool TickTimers::isRunning(Tick tick) const { return slot(tick).running; }

int TickTimers::interval(Tick tick) const { return slot(tick).interval; }

std::optional<Tick> TickTimers::takeDue(qint64 now) {
    std::optional<Tick> first;
    for (int i = 0; i < kTickKinds; ++i) {
        const Slot& s = slots_[std::size_t(i)];
        if (!s.running || s.due > now) continue;
        // The strict comparison leaves a tie with the earlier kind.
        if (!first || s.due < slot(*first).due) first = Tick(i);
    }
    if (first) {
        Slot& s = slot(*first);
        // Due at 100 with interval 20 and now 150: two beats missed, next due 160.
        const qint64 missed = (now - s.due) / s.interval;
        s.due += (missed + 1) * s.interval;
    }
    return first;
}

bool TickTimers::takeMissedBeat(Tick tick, qint64 now) {
    Slot& s = slot(tick);
    if (!s.running || s.due + s.interval > now) return false;
    s.due += s.interval;
    return true;
}

}  // namespace glidor
