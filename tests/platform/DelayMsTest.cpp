#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QTimer>

#include "wait/DelayMs.h"

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST(DelayMs, TimersFireDuringTheWaitWhichEndsAfterMoreThanTheTime) {
    // Timers due before the end: each fires inside the wait, however late a busy
    // machine serves it (a repeating timer would drop the ticks it missed).
    int fired = 0;
    for (int ms : {100, 200, 300}) QTimer::singleShot(ms, [&] { ++fired; });
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = cpuSeconds();
    DelayMs(450);
    const qint64 elapsed = clock.elapsed();
    const double cpu = cpuSeconds() - cpu0;
    EXPECT_GT(elapsed, 450);
    EXPECT_EQ(fired, 3);
    // The wait sleeps between events instead of spinning a core.
    EXPECT_LT(cpu, 0.5 * double(elapsed) / 1000.0);
}

TEST(DelayMs, ZeroAndNegativeWaitsStillServeEvents) {
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    DelayMs(-5);
    EXPECT_TRUE(ran);
    QElapsedTimer clock;
    clock.start();
    DelayMs(0);
    EXPECT_GE(clock.elapsed(), 1);
}

TEST(DelayMs, AHandlerMayStartAnotherWaitInside) {
    bool innerDone = false;
    QTimer::singleShot(10, [&] {
        DelayMs(50);
        innerDone = true;
    });
    DelayMs(200);
    EXPECT_TRUE(innerDone);
}

}  // namespace
