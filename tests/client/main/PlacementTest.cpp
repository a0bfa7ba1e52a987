// The client's windows on a real X server with a window manager (openbox), on a screen
// 1000 pixels high: every window the user opens stands with its whole frame, title bar
// included, inside the screen, and the standby window's title bar shows its whole caption.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <functional>

#include "BackForm.h"
#include "MainForm.h"
#include "SetForm.h"
#include "TaikiForm.h"
#include "TyakuForm.h"
#include "WriteForm.h"
#include "client/main/ClientTest.h"
#include "support/Settle.h"
#include "support/XvfbSession.h"

using namespace Qt::StringLiterals;

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 30000) {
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

    // Waits until the manager has framed and placed the window, and until what the
    // manager and the window did about it has been handled.
    static void settle(QWidget* w) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        ASSERT_TRUE(waitFor([w] { return w->frameGeometry() != w->geometry(); }))
            << "the window manager gave the window no frame";
        ASSERT_TRUE(testing_support::windowManagerCaughtUp());
    }

    // A window may still be put right after the manager placed it (the main window goes
    // to the screen's corner once it knows its frame): it has until the limit to get there.
    static void expectInside(const char* name, QWidget* w) {
        const QRect area = w->screen()->availableGeometry();
        waitFor([&] { return area.contains(w->frameGeometry()); });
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

TEST_F(Placement, TheStandbyWindowsTitleBarHasRoomForItsWholeCaption) {
    MainForm* main = forms::mainForm();
    main->show();
    settle(main);
    // The main window's "待機".
    for (QAction* a : main->Toolbar1->actions())
        if (a->objectName() == u"Taiki"_s) a->trigger();
    ASSERT_TRUE(forms::taikiFormExists());
    TaikiForm* f = forms::taikiForm();
    settle(f);
    waitFor([f] { return f->frameGeometry().topLeft() == QPoint(0, 0); });
    const QRect frame = f->frameGeometry();
    const QRect inner = f->geometry();
    const int titleBar = inner.top() - frame.top();
    ASSERT_GT(titleBar, 0);
    // The caption in the manager's title font (openbox's "sans", 8 points bold) and in the
    // program's own bold font, whichever is wider.
    QFont managers(u"sans"_s, 8, QFont::Bold);
    QFont programs = QApplication::font();
    programs.setBold(true);
    const int caption = std::max(QFontMetrics(managers).horizontalAdvance(f->windowTitle()),
                                 QFontMetrics(programs).horizontalAdvance(f->windowTitle()));
    // Beside the caption the bar holds the window's icon and openbox's three boxes, each
    // about as wide as the bar is high, and the label's padding: with less, openbox shows
    // "待機…".
    EXPECT_GE(frame.width(), caption + 5 * titleBar + (frame.width() - inner.width()))
        << "frame " << frame.width() << ", caption " << caption << ", title bar " << titleBar;
    EXPECT_EQ(f->Command1->geometry().right(), f->rect().right()) << "the button at the edge";
    EXPECT_TRUE(f->rect().contains(f->Command1->geometry())) << "the button whole";
    EXPECT_EQ(frame.topLeft(), QPoint(0, 0)) << "the screen's top-left corner";
}

}  // namespace
