// The client's windows on a real accessibility bus, read as a screen reader reads them
// (the program's application under the registry's root, each window's name and state,
// and the changes of state the program announces), on a real X server with a window
// manager (openbox): a window closed with Alt+F4, the keys going through the X server to
// the manager as a keyboard's would, leaves the bus: a reader hears it leave the
// program's windows, and the last it hears of the window is that it is not active.

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "client/main/ClientTest.h"
#include "client/main/ClosableWindows.h"
#include "support/AccessibilityBus.h"
#include "support/ServerKeys.h"

using testing_support::BusEvent;
using testing_support::BusWindow;

namespace {

constexpr int kLimitMs = 30000;

class OnTheAccessibilityBus : public testing_support::ClientTest {
  protected:
    static void SetUpTestSuite() {
        reader_ = std::make_unique<testing_support::ScreenReader>();
        reader_->listen();
    }
    static void TearDownTestSuite() { reader_.reset(); }

    // The program's windows as the bus lists them, read until `done` holds of them or
    // the limit has passed; the last reading either way.
    static std::vector<BusWindow> readUntil(
        const std::function<bool(const std::vector<BusWindow>&)>& done) {
        std::vector<BusWindow> last;
        // The checks that follow say what was read when it did not hold.
        [[maybe_unused]] const bool held = QTest::qWaitFor(
            [&] {
                const auto now = reader_->programWindows();
                if (!now) return false;
                last = *now;
                return done(last);
            },
            kLimitMs);
        return last;
    }

    static inline std::unique_ptr<testing_support::ScreenReader> reader_;
};

const BusWindow* named(const std::vector<BusWindow>& windows, const QString& name) {
    for (const BusWindow& w : windows)
        if (w.name == name) return &w;
    return nullptr;
}

std::string listing(const std::vector<BusWindow>& windows) {
    std::string out = "on the bus:";
    for (const BusWindow& w : windows)
        out += " [" + w.name.toStdString() + (w.showing ? " showing" : "") +
               (w.visible ? " visible" : "") + ']';
    return out;
}

// What the reader heard of the object's being active, in order.
std::vector<int> activeHeard(const std::vector<BusEvent>& heard, const QString& path) {
    std::vector<int> active;
    for (const BusEvent& e : heard)
        if (e.path == path && e.member == u"StateChanged" && e.detail == u"active")
            active.push_back(e.value);
    return active;
}

// Whether the reader heard the object leave its parent's children.
bool heardRemoved(const std::vector<BusEvent>& heard, const QString& path) {
    return std::any_of(heard.begin(), heard.end(), [&](const BusEvent& e) {
        return e.member == u"ChildrenChanged" && e.detail == u"remove" && e.child == path;
    });
}

TEST_F(OnTheAccessibilityBus, AWindowClosedWithAltF4IsGone) {
    for (const auto& [name, open] : testing_support::closableWindows()) {
        SCOPED_TRACE(name);
        QPointer<QWidget> w = open();
        forms::showInFront(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w, kLimitMs)) << "the manager gave no focus";
        const QString title = w->windowTitle();
        ASSERT_FALSE(title.isEmpty());
        // Open, it is there and showing: the reader reads this program's windows at all.
        const std::vector<BusWindow> shown = readUntil([&](const auto& all) {
            const BusWindow* found = named(all, title);
            return found && found->showing && found->visible;
        });
        const BusWindow* before = named(shown, title);
        ASSERT_TRUE(before && before->showing && before->visible) << listing(shown);
        const QString path = before->path;

        reader_->catchUp();
        reader_->forget();
        testing_support::pressServerKeys({XK_Alt_L, XK_F4});
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, kLimitMs))
            << "Alt+F4 did not close the window";
        const std::vector<BusWindow> closed =
            readUntil([&](const auto& all) { return !named(all, title); });
        EXPECT_EQ(named(closed, title), nullptr) << "closed, still on the bus; " << listing(closed);
        // The reader hears it go inactive and never active again, though the window
        // system gives the focus back to it once the manager lets the keyboard go.
        reader_->catchUp();
        const std::vector<int> active = activeHeard(reader_->heard(), path);
        EXPECT_FALSE(active.empty()) << "not heard to go inactive";
        EXPECT_EQ(active, std::vector<int>(active.size(), 0)) << "heard active after closing";
        // A reader that keeps the program's windows is told this one is gone.
        EXPECT_TRUE(heardRemoved(reader_->heard(), path)) << "not heard to leave the program";
    }
}

}  // namespace
