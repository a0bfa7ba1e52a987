#include "wait/DelayMs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

void DelayMs(int ms) {
    QElapsedTimer clock;
    clock.start();
    if (!QCoreApplication::instance()) {
        // No event loop to serve: a plain sleep keeps the promise.
        if (ms >= 0) QThread::msleep(ulong(ms) + 1);
        return;
    }
    QTimer wake;  // only there to end the wait for events in time
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    do {
        const qint64 left = qint64(ms) - clock.elapsed();
        if (left < 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        } else {
            wake.start(int(left) + 1);
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    } while (clock.elapsed() <= qint64(ms));
}
