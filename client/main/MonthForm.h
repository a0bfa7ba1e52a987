#pragma once
// The calendar window: a month calendar filling the window, to look at dates. Each
// opening makes a new calendar, and closing the window takes it away.

#include <QPointer>

#include "forms/Form.h"

class QCalendarWidget;

class MonthForm : public forms::Form {
    Q_OBJECT
  public:
    MonthForm();

    void load() override;
    bool queryUnload() override;

    // The calendar made by the load; null before it and after the window closed.
    QPointer<QCalendarWidget> CalendarWnd;

  protected:
    void resizeEvent(QResizeEvent* event) override;
};

namespace forms {
MonthForm* monthForm();
bool monthFormExists();
}  // namespace forms
