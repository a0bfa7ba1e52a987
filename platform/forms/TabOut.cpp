#include "TabOut.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace forms {

void leaveWithCtrlTab(QWidget* area) {
    for (const bool forward : {true, false}) {
        auto* leave = new QShortcut(forward ? QKeySequence(Qt::CTRL | Qt::Key_Tab)
                                            : QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                    area);
        // Also while the focus is in a child the area made for itself (a page's own view).
        leave->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(leave, &QShortcut::activated, area, [area, forward] {
            // A plain Tab at the window moves on from the focused control as the window's
            // Tab order has it.
            QWidget* window = area->window();
            QKeyEvent plain(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                            forward ? Qt::NoModifier : Qt::ShiftModifier);
            QCoreApplication::sendEvent(window, &plain);
        });
    }
}

}  // namespace forms
