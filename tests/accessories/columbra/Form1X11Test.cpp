// The viewer's window on a real X server under a window manager, where its frame and
// caption count in the height that arranges it.

#include <gtest/gtest.h>

#include <QFile>
#include <QFrame>
#include <QTemporaryDir>
#include <QTest>

#include "Form1.h"
#include "support/ScriptedServices.h"
#include "support/Settle.h"
#include "support/WindowFrames.h"
#include "support/XvfbSession.h"

namespace {

struct Arranged {
    double columnHeight;
    int buttonsTop, noticeTop;
    bool operator==(const Arranged&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Arranged& a) {
    return os << "columns " << a.columnHeight << ", buttons at " << a.buttonsTop << ", notice at "
              << a.noticeTop;
}

Arranged arrangedOf(const columbra::Form1& w) {
    return {w.columnHeight(), w.Picture2->y(), w.Picture3->y()};
}

// Resizes the client area and waits until the window manager has done it and the window
// has arranged itself.
bool resizeAndSettle(columbra::Form1& w, const QSize& size) {
    w.resize(size);
    const bool done = QTest::qWaitFor([&] { return w.size() == size; }, 30000);
    return done && testing_support::windowManagerCaughtUp();
}

TEST(ColumbraOnX, TheFirstArrangementCountsTheFrame) {
    testing_support::WindowManager manager;
    testing_support::ScopedScriptedServices services;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile text(dir.filePath(QStringLiteral("test.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray("\x82\xa0").repeated(40));
    text.close();

    columbra::Form1 w(dir.path());
    w.load();
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.frameGeometry().height() > w.height(); }, 30000))
        << "no frame from the window manager";
    // The arrangement follows the frame at once; nothing moves after, once all the
    // manager did to the window has come in.
    ASSERT_TRUE(testing_support::postedEventsHandled());
    const Arranged first = arrangedOf(w);
    const QSize size = w.size();
    ASSERT_TRUE(testing_support::windowManagerCaughtUp());
    EXPECT_EQ(arrangedOf(w), first);
    EXPECT_GE(w.outerHeightTwips(), 7650) << "the design size with its caption";

    ASSERT_TRUE(resizeAndSettle(w, size + QSize(0, 40)));
    EXPECT_NE(arrangedOf(w), first);
    ASSERT_TRUE(resizeAndSettle(w, size));
    EXPECT_EQ(arrangedOf(w), first);
}

}  // namespace
