#include "MonthForm.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QLocale>
#include <QTableView>

#include "forms/Placement.h"
#include "services.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kClientWidthTwips = 7875;
constexpr int kClientHeightTwips = 2520;

forms::FormSlot<MonthForm>& slot() {
    static forms::FormSlot<MonthForm> s;
    return s;
}

// The calendar's month keys show arrows and its days are a table without a caption: a
// screen reader is told what each is. The parts are found by the names the calendar
// gives them.
void nameCalendarParts(QCalendarWidget* calendar) {
    const std::pair<const char16_t*, QString> names[] = {
        {u"qt_calendar_prevmonth", u"前の月"_s},
        {u"qt_calendar_nextmonth", u"次の月"_s},
        {u"qt_calendar_yearedit", u"年"_s},
        {u"qt_calendar_calendarview", u"日付"_s},
    };
    for (const auto& [part, name] : names)
        if (auto* w = calendar->findChild<QWidget*>(QString::fromUtf16(part)))
            w->setAccessibleName(name);
}

}  // namespace

namespace forms {
MonthForm* monthForm() { return slot().get(); }
bool monthFormExists() { return slot().exists(); }
}  // namespace forms

MonthForm::MonthForm() {
    setObjectName(QStringLiteral("MonthForm"));
    setWindowTitle(QStringLiteral("カレンダー"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    forms::fixClientSizeTwips(this, kClientWidthTwips, kClientHeightTwips);
    forms::paintBackground(this, QColor(64, 64, 64));
}

void MonthForm::load() {
    auto* calendar = new QCalendarWidget(this);
    calendar->setObjectName(QStringLiteral("CalendarWnd"));
    calendar->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(true);
    // The window's client area is low: the weeks share its height, however small each
    // row gets, so that all six weeks of a month show.
    if (auto* days = calendar->findChild<QTableView*>())
        days->verticalHeader()->setMinimumSectionSize(1);
    nameCalendarParts(calendar);
    // Today as the program's clock has it, marked and in view.
    calendar->setSelectedDate(platform::services().now().date());
    calendar->setGeometry(rect());
    CalendarWnd = calendar;
    forms::centreOnScreen(this);
}

bool MonthForm::queryUnload() {
    // The calendar goes with the window; the next opening makes a new one.
    delete CalendarWnd.data();
    return true;
}

void MonthForm::resizeEvent(QResizeEvent* event) {
    forms::Form::resizeEvent(event);
    if (CalendarWnd) CalendarWnd->setGeometry(rect());
}
