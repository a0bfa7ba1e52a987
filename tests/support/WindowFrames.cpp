/*
 * Waits, with Qt's event loop running, until a window's frame differs from its bare geometry, and
 * takes a small probe window's frame as the sign for earlier windows.
 */
#include "support/WindowFrames.h"

#include <QTest>

#include "forms/OnScreen.h"
#include "support/Settle.h"

namespace testing_support {

bool frameKnown(QWidget* w, int limitMs) {
    return QTest::qWaitFor([w] { return forms::frameOf(w) != w->geometry(); }, limitMs);
}

bool windowManagerCaughtUp(int limitMs) {
    QWidget probe;
    probe.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    probe.resize(16, 16);
    probe.show();
    const bool framed = frameKnown(&probe, limitMs);
    probe.hide();
    return framed && postedEventsHandled(limitMs);
}

}  // namespace testing_support
