// The client's windows on a real X server with a window manager (openbox), on a screen
// 1000 pixels high: every window the user opens stands with its whole frame, title bar
// included, inside the screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <functional>

#include "BackForm.h"
#include "MainForm.h"
#include "SetForm.h"
#include "TyakuForm.h"
#include "WriteForm.h"
#include "client/main/ClientTest.h"
#include "support/XvfbSession.h"

using namespace Qt::StringLiterals;

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

class Placement : public testing_support::ClientTest {
  protected:
    static void SetUpTestSuite() { manager_ = new testing_support::WindowManager; }
    static void TearDownTestSuite() {
        delete manager_;
        manager_ = nullptr;
    }

    // Waits until the manager has framed and placed the window and the window has
    // settled where it stays.
    static void settle(QWidget* w) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        ASSERT_TRUE(waitFor([w] { return w->frameGeometry() != w->geometry(); }))
            << "the window manager gave the window no frame";
        QTest::qWait(2500);
    }

    static void expectInside(const char* name, QWidget* w) {
        const QRect area = w->screen()->availableGeometry();
        EXPECT_TRUE(area.contains(w->frameGeometry()))
            << name << ": frame " << w->frameGeometry().x() << ',' << w->frameGeometry().y() << ' '
            << w->frameGeometry().width() << 'x' << w->frameGeometry().height() << " outside "
            << area.width() << 'x' << area.height();
    }

  private:
    static testing_support::WindowManager* manager_;
};

testing_support::WindowManager* Placement::manager_ = nullptr;

TEST_F(Placement, EveryWindowTheUserOpensStandsWholeOnTheScreen) {
    // A tall stored compose window, as a user who made it tall on a larger screen keeps.
    MainForm* main = forms::mainForm();
    main->show();
    settle(main);
    expectInside("MainForm", main);

    // Each window as the program opens it; they pile up as a user's windows do, and the
    // manager finds room for the compose window, opened last, only low on the screen
    // (before it takes its width it would stand 37 pixels past the bottom).
    const std::pair<const char*, std::function<QWidget*()>> windows[] = {
        {"TyakuForm",
         [] {
             forms::showInFront(forms::tyakuForm());
             return forms::tyakuForm();
         }},
        {"BackForm",
         [] {
             forms::showInFront(forms::backForm());
             return forms::backForm();
         }},
        {"SetForm",
         [main] {
             main->Command7_Click();
             return forms::setForm();
         }},
        {"WriteForm",
         [main] {
             main->menuAction(u"mshinki"_s)->trigger();
             return forms::writeForm();
         }},
    };
    for (const auto& [name, open] : windows) {
        SCOPED_TRACE(name);
        QWidget* w = open();
        settle(w);
        expectInside(name, w);
    }
}

}  // namespace
