// The calendar window.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QPointer>

#include "MainForm.h"
#include "MonthForm.h"
#include "client/main/ClientTest.h"
#include "forms/Twips.h"

namespace {

using forms::pxToTwips;

// Opens the calendar through the main form's menu entry, as a user would, and counts calendar
// widgets to see that none is left behind or made twice.
class CalendarWindow : public testing_support::ClientTest {
  protected:
    // Looks through all widgets of the program, hidden and parentless ones included, so a calendar
    // that outlived its window is counted too.
    static int calendarsInTheProgram() {
        int n = 0;
        for (QWidget* w : QApplication::allWidgets())
            if (qobject_cast<QCalendarWidget*>(w)) ++n;
        return n;
    }
    static void openFromTheMenu() {
        forms::mainForm()->menuAction(QStringLiteral("mkarenda"))->trigger();
    }
};

TEST_F(CalendarWindow, ShowsTodaysMonthFillingTheWindow) {
    // The clock has to be set before the window opens: the selected day and the month shown are
    // expected to come from it, not from the machine's date.
    services->clockNow = QDateTime(QDate(2026, 2, 14), QTime(10, 0));
    openFromTheMenu();
    ASSERT_TRUE(forms::monthFormExists());
    MonthForm* f = forms::monthForm();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("カレンダー"));
    EXPECT_FALSE(f->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f->windowFlags() & Qt::WindowMaximizeButtonHint);
    // The same size as the 525 by 168 pixels below, at 15 twips to the pixel.
    EXPECT_EQ(QSize(pxToTwips(f->width()), pxToTwips(f->height())), QSize(7875, 2520));
    EXPECT_EQ(f->palette().color(QPalette::Window), QColor(64, 64, 64));

    ASSERT_TRUE(f->CalendarWnd);
    EXPECT_EQ(f->CalendarWnd->geometry(), f->rect()) << "no grey border shows";
    EXPECT_EQ(f->CalendarWnd->geometry().size(), QSize(525, 168));
    EXPECT_TRUE(f->CalendarWnd->isVisible());
    EXPECT_EQ(f->CalendarWnd->selectedDate(), QDate(2026, 2, 14));
    EXPECT_EQ(f->CalendarWnd->monthShown(), 2);
    EXPECT_EQ(f->CalendarWnd->locale().language(), QLocale::Japanese);
}

TEST_F(CalendarWindow, OpenCloseOpenLeavesOneCalendar) {
    openFromTheMenu();
    // A QPointer turns null when its object is destroyed, which lets the test ask about deletion
    // without touching a dead object.
    QPointer<MonthForm> first = forms::monthForm();
    QPointer<QCalendarWidget> firstCalendar = first->CalendarWnd;
    ASSERT_TRUE(firstCalendar);
    EXPECT_EQ(calendarsInTheProgram(), 1);

    // Opening it again while it is open brings up the same calendar.
    openFromTheMenu();
    EXPECT_EQ(forms::monthForm(), first.data());
    EXPECT_EQ(calendarsInTheProgram(), 1);

    first->close();
    // Checked before the deferred deletions run: the calendar must be gone as soon as close()
    // returns, even if the window itself is still waiting to be deleted.
    EXPECT_TRUE(firstCalendar.isNull()) << "the calendar goes when the window closes";
    EXPECT_FALSE(forms::monthFormExists());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(calendarsInTheProgram(), 0);

    openFromTheMenu();
    MonthForm* second = forms::monthForm();
    EXPECT_NE(second, first.data());
    ASSERT_TRUE(second->CalendarWnd);
    EXPECT_EQ(calendarsInTheProgram(), 1);
    EXPECT_EQ(second->CalendarWnd->geometry(), second->rect());
}

}  // namespace
