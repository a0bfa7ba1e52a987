#pragma once
// Signs that what a test set going has been handled, so that a check that nothing
// (more) happened looks at the state after the event and not after a guessed time.

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <memory>

namespace testing_support {

// Every event posted so far, a zero-time timer's call included, has been delivered:
// a marker posted now is delivered after them, in order.
inline bool postedEventsHandled(int limitMs = 30000) {
    auto done = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done] { *done = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([done] { return *done; }, limitMs);
}

// On a display with a window manager: everything the manager did to the windows shown
// so far has reached this program. A probe window shown now is framed after them, and
// the server hands this program the manager's doings in the order they happened.
inline bool windowManagerCaughtUp(int limitMs = 30000) {
    QWidget probe;
    probe.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    probe.resize(16, 16);
    probe.show();
    const bool framed = QTest::qWaitFor(
        [&] { return probe.frameGeometry().size() != probe.geometry().size(); }, limitMs);
    probe.hide();
    return framed && postedEventsHandled(limitMs);
}

}  // namespace testing_support
