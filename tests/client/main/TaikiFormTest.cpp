// The standby window that stands in for the main window, reached from the left
// toolbar's "待機".

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "MainForm.h"
#include "TaikiForm.h"
#include "client/main/ClientTest.h"
#include "forms/Twips.h"
#include "support/Bytes.h"
#include "support/CaptionFit.h"
#include "support/Hover.h"

namespace {

using forms::pxToTwips;
using forms::twipsToPx;

// Standby is entered here through the toolbar action, the same path as a user's click, so each
// test also depends on the main window's own handling of "Taiki". The helpers take the main window
// as an argument and keep no state of their own.
class StandbyWindow : public testing_support::ClientTest {
  protected:
    // Looks the action up by object name, not by its visible text. Gives null when the toolbar has
    // no such action, so the caller must check before use.
    static QAction* leftKey(MainForm* f, const QString& key) {
        for (QAction* a : f->Toolbar1->actions())
            if (a->objectName() == key) return a;
        return nullptr;
    }
    // The main window's "待機".
    static TaikiForm* standBy(MainForm* main) {
        QAction* taiki = leftKey(main, QStringLiteral("Taiki"));
        // An EXPECT, because a gtest ASSERT cannot be used in a function that returns a value. A
        // missing action is recorded as a failure here, and the null result then stops the calling
        // test at its own ASSERT.
        EXPECT_TRUE(taiki && taiki->isEnabled());
        if (taiki) taiki->trigger();
        return forms::taikiFormExists() ? forms::taikiForm() : nullptr;
    }
};

TEST_F(StandbyWindow, TaikiShowsASmallClockOnTopAndHidesTheMainWindow) {
    MainForm* main = forms::mainForm();
    ASSERT_TRUE(main->isVisible());
    TaikiForm* f = standBy(main);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(main->isUnloaded()) << "the main window only hides";
    EXPECT_TRUE(main->Timer1->isActive()) << "the automatic check goes on";
    EXPECT_TRUE(main->Timer2->isActive()) << "so does the memory watch";

    EXPECT_EQ(f->windowTitle(), QStringLiteral("待機中・・・"));
    EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(f->pos(), QPoint(0, 0)) << "the screen's top-left corner";
    // At least the design's size, grown to hold the button whole and to leave a title
    // bar room for the whole caption.
    EXPECT_GE(pxToTwips(f->width()), 2415);
    EXPECT_EQ(pxToTwips(f->height()), 375);
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(f->width(), QFontMetrics(bold).horizontalAdvance(f->windowTitle()) + 64);
    EXPECT_TRUE(f->rect().contains(f->Command1->geometry())) << "the button whole";
    // QRect::right() is the last pixel inside the rectangle, x + width - 1, on both sides here, so
    // equality means the button ends flush with the window.
    EXPECT_EQ(f->Command1->geometry().right(), f->rect().right()) << "at the right edge";
    EXPECT_EQ(f->Text1->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(f->Text1->height(), twipsToPx(270));
    // The first pixel before the button is x - 1. With the button at x = 100, the text box must
    // reach pixel 99 at least; running on underneath the button also passes.
    EXPECT_GE(f->Text1->geometry().right(), f->Command1->x() - 1) << "the clock up to the button";
    EXPECT_EQ(f->Text1->palette().color(QPalette::Text), QColor(0, 255, 0));
    EXPECT_EQ(f->Text1->palette().color(QPalette::Base), QColor(0, 0, 0));
    // The mask drops the vertical alignment flags, which would otherwise make the comparison fail.
    EXPECT_EQ(f->Text1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(f->Command1->text(), QStringLiteral("復帰"));
    EXPECT_EQ(f->Command1->size(), QSize(twipsToPx(975), twipsToPx(375)));
    EXPECT_TRUE(f->Text1->text().isEmpty()) << "empty until the first tick";
    EXPECT_EQ(testing_support::clippedCaptions(f), QStringList());
    EXPECT_EQ(f->Timer1->interval(), 1000);
    EXPECT_TRUE(f->Timer1->isActive());
}

TEST_F(StandbyWindow, TheClockTicksAndTheButtonExplainsItself) {
    TaikiForm* f = standBy(forms::mainForm());
    ASSERT_TRUE(f);
    struct Case {
        QTime time;
        const char16_t* shown;
    };
    // The hour has no leading zero and runs from 0 to 23, while minutes and seconds always take
    // two digits: 9:05:07, and midnight is 0:00:00.
    const Case cases[] = {{QTime(9, 5, 7), u"9:05:07"},
                          {QTime(0, 0, 0), u"0:00:00"},
                          {QTime(23, 59, 59), u"23:59:59"}};
    for (const Case& c : cases) {
        services->clockNow = QDateTime(QDate(2026, 5, 6), c.time);
        // The handler reads the time from services->clockNow, so calling it directly shows each
        // case at once, with no wait for the one-second timer.
        f->Timer1_Timer();
        EXPECT_EQ(f->Text1->text(), QString::fromUtf16(c.shown));
    }

    testing_support::hover(f->Command1);
    EXPECT_EQ(f->Text1->text(), QStringLiteral("復帰します"));
    // The next tick brings the time back.
    services->clockNow = QDateTime(QDate(2026, 5, 6), QTime(12, 34, 56));
    (void)QTest::qWaitFor([&] { return f->Text1->text() != u"復帰します"; }, 30000);
    EXPECT_EQ(f->Text1->text(), QStringLiteral("12:34:56"));
}

TEST_F(StandbyWindow, ReturnBringsTheMainWindowBackAndTaikiShowsTheSameWindowAgain) {
    MainForm* main = forms::mainForm();
    // A QPointer turns null when its window is destroyed, which lets the check after the click
    // tell a hidden window from a deleted one.
    QPointer<TaikiForm> f = standBy(main);
    ASSERT_TRUE(f);
    f->Command1->click();
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(f->isVisible());
    ASSERT_TRUE(f) << "hidden, not unloaded";
    EXPECT_TRUE(f->Timer1->isActive()) << "its clock ticks on while hidden";

    EXPECT_EQ(standBy(main), f.data());
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(main->isVisible());
}

TEST_F(StandbyWindow, ClosingItEndsTheProgramWithoutTheMainWindowsShutdown) {
    MainForm* main = forms::mainForm();
    // Options the main window's shutdown would save.
    main->Check5->setChecked(true);
    // Read after the option is ticked and just before standby, so that a difference at the end can
    // come only from entering or closing standby.
    const QByteArray before = testing_support::readBytes(data(QStringLiteral("ini.ini")));
    TaikiForm* f = standBy(main);
    ASSERT_TRUE(f);
    // Under test the end of the program arrives as an exception, so the checks below still run and
    // can look at the main window and its file.
    EXPECT_THROW(f->unloadForm(), testing_support::ProgramEnded);
    EXPECT_FALSE(main->isUnloaded());
    EXPECT_EQ(testing_support::readBytes(data(QStringLiteral("ini.ini"))), before);
}

}  // namespace
