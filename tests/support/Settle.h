#pragma once
// Signs that what a test set going has been handled, so that a check that nothing
// (more) happened looks at the state after the event and not after a guessed time.

#include <QCoreApplication>
#include <QTest>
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

}  // namespace testing_support
