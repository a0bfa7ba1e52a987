// The client's windows on a real X server with a window manager (openbox), on a screen
// 1000 pixels high: every window the user opens stands with its whole frame, title bar
// included, inside the screen, the title bars of the standby window and the clock show
// their whole captions, and the notice board never lies over a message box.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <functional>

#include "BackForm.h"
#include "MainForm.h"
#include "Msg2Form.h"
#include "SetForm.h"
#include "TaikiForm.h"
#include "TimeForm.h"
#include "TyakuForm.h"
#include "WriteForm.h"
#include "client/main/ClientTest.h"
#include "forms/OnScreen.h"
#include "support/Settle.h"
#include "support/WindowFrames.h"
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
    // Waits until the manager has framed and placed the window, and until what the
    // manager and the window did about it has been handled.
    static void settle(QWidget* w) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        ASSERT_TRUE(testing_support::frameKnown(w))
            << "the window manager gave the window no frame";
        ASSERT_TRUE(testing_support::windowManagerCaughtUp());
    }

    // A window may still be put right after the manager placed it (the main window goes
    // to the screen's corner once it knows its frame): it has until the limit to get there.
    static void expectInside(const char* name, QWidget* w) {
        const QRect area = w->screen()->availableGeometry();
        waitFor([&] { return area.contains(forms::frameOf(w)); });
        EXPECT_TRUE(area.contains(forms::frameOf(w)))
            << name << ": frame " << forms::frameOf(w).x() << ',' << forms::frameOf(w).y() << ' '
            << forms::frameOf(w).width() << 'x' << forms::frameOf(w).height() << " outside "
            << area.width() << 'x' << area.height();
    }

    // The title bar has room for the whole caption, in the manager's title font (openbox's
    // "sans", 8 points bold) or the program's own bold font, whichever is wider: beside
    // the caption the bar holds the window's icon and openbox's three boxes, each about
    // as wide as the bar is high, and the label's padding. With less, openbox cuts the
    // caption ("待機…", "アナ… 計").
    static void expectWholeCaption(QWidget* w) {
        const QRect frame = forms::frameOf(w);
        const QRect inner = w->geometry();
        const int titleBar = inner.top() - frame.top();
        ASSERT_GT(titleBar, 0);
        QFont managers(u"sans"_s, 8, QFont::Bold);
        QFont programs = QApplication::font();
        programs.setBold(true);
        const int caption = std::max(QFontMetrics(managers).horizontalAdvance(w->windowTitle()),
                                     QFontMetrics(programs).horizontalAdvance(w->windowTitle()));
        EXPECT_GE(frame.width(), caption + 5 * titleBar + (frame.width() - inner.width()))
            << "frame " << frame.width() << ", caption " << caption << ", title bar " << titleBar;
    }
};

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

// What a window asks of the window manager for its title bar: the functions and
// decorations of its Motif hints (minimise 0x08 and 0x20, maximise 0x10 and 0x40), and
// the actions the manager then allows it.
struct TitleBar {
    bool asksMinimise = false;
    bool asksMaximise = false;
    bool maximiseAllowed = false;
    QString seen;
};

TitleBar titleBarOf(const QWidget* w) {
    QProcess xprop;
    xprop.start(u"xprop"_s, {u"-id"_s, QString::number(w->winId()), u"_MOTIF_WM_HINTS"_s,
                             u"_NET_WM_ALLOWED_ACTIONS"_s});
    TitleBar t;
    if (!xprop.waitForFinished(30000)) return t;
    t.seen = QString::fromLatin1(xprop.readAllStandardOutput());
    static const QRegularExpression motif(u"_MOTIF_WM_HINTS\\S* = (\\w+), (\\w+), (\\w+)"_s);
    const QRegularExpressionMatch m = motif.match(t.seen);
    if (!m.hasMatch()) return t;
    const uint flags = m.captured(1).toUInt(nullptr, 16);
    const uint functions = flags & 1 ? m.captured(2).toUInt(nullptr, 16) : 1;
    const uint decorations = flags & 2 ? m.captured(3).toUInt(nullptr, 16) : 1;
    // Bit 0 of either means all of them.
    t.asksMinimise = (functions & 0x09) || (decorations & 0x21);
    t.asksMaximise = (functions & 0x11) || (decorations & 0x41);
    t.maximiseAllowed = t.seen.contains(u"_NET_WM_ACTION_MAXIMIZE"_s);
    return t;
}

// The settings window is a fixed dialog that asks for a close key only; the main window,
// also of fixed size, for a minimise key besides.
TEST_F(Placement, TitleBarsAskForTheKeysTheirWindowsHave) {
    struct Case {
        const char* window;
        std::function<QWidget*()> open;
        bool minimise;
    };
    const Case cases[] = {
        {"SetForm",
         [] {
             forms::mainForm()->Command7_Click();
             return forms::setForm();
         },
         false},
        {"MainForm",
         [] {
             forms::mainForm()->show();
             return forms::mainForm();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        QWidget* w = c.open();
        settle(w);
        TitleBar t;
        // The manager sets the allowed actions once it manages the window.
        EXPECT_TRUE(waitFor([&] {
            t = titleBarOf(w);
            return t.seen.contains(u"_NET_WM_ACTION_CLOSE"_s);
        })) << t.seen.toStdString();
        EXPECT_EQ(t.asksMinimise, c.minimise) << t.seen.toStdString();
        EXPECT_FALSE(t.asksMaximise) << t.seen.toStdString();
        EXPECT_FALSE(t.maximiseAllowed) << t.seen.toStdString();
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
    waitFor([f] { return forms::frameOf(f).topLeft() == QPoint(0, 0); });
    expectWholeCaption(f);
    const QRect frame = forms::frameOf(f);
    EXPECT_EQ(f->Command1->geometry().right(), f->rect().right()) << "the button at the edge";
    EXPECT_TRUE(f->rect().contains(f->Command1->geometry())) << "the button whole";
    EXPECT_EQ(frame.topLeft(), QPoint(0, 0)) << "the screen's top-left corner";
}

TEST_F(Placement, TheClocksTitleBarHasRoomForItsWholeCaption) {
    MainForm* main = forms::mainForm();
    main->show();
    settle(main);
    main->menuAction(u"mtime"_s)->trigger();
    ASSERT_TRUE(forms::timeFormExists());
    TimeForm* f = forms::timeForm();
    settle(f);
    expectWholeCaption(f);
    EXPECT_TRUE(f->rect().contains(f->picMain->geometry())) << "the dial whole";
    f->unloadForm();
}

// A message box open when a notice comes, and one that opens while a notice shows: the
// board, which stands above every window, moves off the box, so that the box's text and
// its OK button stay in sight and in reach.
TEST_F(Placement, TheNoticeBoardNeverCoversAMessageBox) {
    for (const bool boxFirst : {true, false}) {
        SCOPED_TRACE(boxFirst ? "the box first" : "the notice first");
        QMessageBox box(QMessageBox::Critical, u"送信エラー"_s,
                        u"SMTP サーバーに接続できませんでした。"_s, QMessageBox::Ok);
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        if (boxFirst) {
            box.show();
            settle(&box);
        }
        Msg2Form* board = forms::msg2Form();
        board->Text1->setText(u"新着メールはありませんでした。"_s);
        board->show();
        settle(board);
        if (!boxFirst) {
            box.show();
            settle(&box);
        }
        const auto okOnScreen = [ok] { return QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()); };
        EXPECT_TRUE(
            waitFor([&] { return !forms::frameOf(board).intersects(forms::frameOf(&box)); }, 10000))
            << "board " << forms::frameOf(board).y() << '+' << forms::frameOf(board).height()
            << ", box " << forms::frameOf(&box).y() << '+' << forms::frameOf(&box).height();
        EXPECT_FALSE(forms::frameOf(board).intersects(okOnScreen()));
        // What the user would click there is the OK button itself, once the server has
        // the windows where the program has them.
        EXPECT_TRUE(
            waitFor([&] { return QApplication::widgetAt(okOnScreen().center()) == ok; }, 10000));
        EXPECT_TRUE(board->screen()->availableGeometry().contains(forms::frameOf(board)))
            << "the whole board in sight";
        EXPECT_TRUE(board->isVisible());
        // The user drags the box under the board: the board moves off it again.
        forms::moveFrameTo(&box, forms::frameOf(board).topLeft());
        EXPECT_TRUE(
            waitFor([&] { return !forms::frameOf(board).intersects(forms::frameOf(&box)); }, 10000))
            << "board " << forms::frameOf(board).y() << ", moved box " << forms::frameOf(&box).y();
        board->unloadForm();
        box.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
