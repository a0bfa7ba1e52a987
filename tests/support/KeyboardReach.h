#pragma once
// Which commands of a window a person without a mouse cannot reach. The window is made
// active and its Tab cycle is walked with real Tab presses (Ctrl+Tab where a box keeps
// the Tab key for itself, as a multi-line body may); its menus are walked as the
// keyboard walks them: a menu of the menu bar opens with its access key (Alt+letter),
// and from there the arrow keys reach every enabled entry and submenu.
//
// A control that the mouse can use (a button, a tool button, a box one can type in, a
// list, a slider, a number box, a combo box, a tab bar, and whatever the caller names as
// answering a click) is within the keyboard's reach when
//   - it is in the Tab cycle (a combo box or number box through its edit line; a round
//     button through any round button of its group, which the arrow keys then move
//     between); or
//   - it has a key of its own: an access key in its caption (a button's "(&O)"), or a
//     caption with an access key whose buddy it is; or
//   - its command has a keyboard way: the control (or, for a toolbar key, the key's
//     action) names an action with forms::setKeyboardWay, or a toolbar key's own action
//     is used; that action is enabled, and it is an entry of the menus above or has a
//     shortcut in the window; or
//   - the control names with forms::setKeyboardWay an enabled control in the Tab cycle
//     whose own keys do the same (a body that scrolls with its arrow keys, for a pad of
//     scroll buttons).
// A popup menu that only the mouse opens (a right click on a picture) is named by the
// caller: each enabled entry of it needs a keyboard way as above, or must be the same
// action as a reachable menu entry, or have a shortcut.
//
// Hidden and disabled controls are not commands; Qt's own parts of a control (a combo
// box's edit line, a scroll area's bars, a toolbar's extension key, a calendar's month
// keys, which its day table's Page Up and Page Down stand for) go with the control.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSet>
#include <QStringList>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

#include "forms/KeyboardWay.h"

namespace testing_support {

struct KeyboardReach {
    QStringList tabCycle;   // the controls in the order Tab visits them
    QStringList ctrlTab;    // controls that keep Tab but let Ctrl+Tab move on
    QStringList tabTraps;   // controls that keep both Tab and Ctrl+Tab
    QStringList mouseOnly;  // enabled commands only the mouse reaches
};

// What the caller knows the widgets cannot tell: controls that answer a click without
// being a button (a label, a picture), and popup menus that only a mouse click opens.
struct MouseParts {
    QList<QWidget*> clickable;
    QList<QMenu*> popupMenus;
};

namespace keyboard_reach_detail {

inline QString captionOf(const QWidget* w) {
    if (const auto* tb = qobject_cast<const QToolButton*>(w); tb && tb->defaultAction())
        return tb->defaultAction()->text();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (const auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (!w->accessibleName().isEmpty()) return w->accessibleName();
    return w->toolTip();
}

inline QString describe(const QWidget* w) {
    QString text = captionOf(w).simplified();
    return QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName() +
           (text.isEmpty() ? QString() : QStringLiteral(" \"") + text + u'"');
}

inline bool hasAccessKey(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] != u'&') return true;
        ++i;  // "&&" is an ampersand shown as such
    }
    return false;
}

inline bool usable(const QAction* a) {
    return a && !a->isSeparator() && a->isVisible() && a->isEnabled();
}

inline void collectMenu(const QMenu* menu, QSet<const QAction*>& into) {
    for (const QAction* a : menu->actions()) {
        if (!usable(a)) continue;
        if (const QMenu* sub = QMenu::menuInAction(a))
            collectMenu(sub, into);
        else
            into.insert(a);
    }
}

// The entries the keyboard reaches from the window's menu bars.
inline QSet<const QAction*> menuReach(const QWidget* window) {
    QSet<const QAction*> reach;
    for (const QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        if (!bar->isVisibleTo(window)) continue;
        for (const QAction* top : bar->actions()) {
            if (!usable(top) || !hasAccessKey(top->text())) continue;
            if (const QMenu* menu = QMenu::menuInAction(top))
                collectMenu(menu, reach);
            else
                reach.insert(top);
        }
    }
    return reach;
}

// Enabled actions with a shortcut on a shown widget of the window.
inline QSet<const QAction*> shortcutReach(QWidget* window) {
    QSet<const QAction*> reach;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (const QWidget* w : widgets) {
        if (w != window && !w->isVisibleTo(window)) continue;
        for (const QAction* a : w->actions())
            if (usable(a) && !a->shortcut().isEmpty()) reach.insert(a);
    }
    return reach;
}

inline bool partOfAnother(const QWidget* w, const QWidget* window) {
    if (w->objectName().startsWith(QLatin1String("qt_"))) return true;
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (p->objectName().startsWith(QLatin1String("qt_scrollarea_")) &&
            p->objectName() != QLatin1String("qt_scrollarea_viewport"))
            return true;
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QTabBar*>(p) || qobject_cast<const QCalendarWidget*>(p))
            return true;
    }
    return false;
}

inline bool isCommand(const QWidget* w, const MouseParts& parts) {
    if (parts.clickable.contains(const_cast<QWidget*>(w))) return true;
    // A list's header is a command only where a click on it does something (sorts).
    if (const auto* h = qobject_cast<const QHeaderView*>(w)) return h->sectionsClickable();
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
    if (const auto* e = qobject_cast<const QTextEdit*>(w)) return !e->isReadOnly();
    if (const auto* e = qobject_cast<const QPlainTextEdit*>(w)) return !e->isReadOnly();
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QCalendarWidget*>(w);
}

inline bool inCycle(const QWidget* w, const QList<QWidget*>& cycle) {
    for (const QWidget* c : cycle)
        if (c == w || w->isAncestorOf(c) || w->focusProxy() == c) return true;
    // The arrow keys move between the round buttons of a group.
    if (const auto* r = qobject_cast<const QRadioButton*>(w)) {
        if (const QButtonGroup* g = r->group(); g && g->exclusive()) {
            for (const QAbstractButton* b : g->buttons())
                if (cycle.contains(const_cast<QAbstractButton*>(b))) return true;
        } else if (r->autoExclusive()) {
            for (const QWidget* c : cycle)
                if (qobject_cast<const QRadioButton*>(c) && c->parentWidget() == r->parentWidget())
                    return true;
        }
    }
    return false;
}

inline bool ownKey(const QWidget* w, const QWidget* window) {
    if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->shortcut().isEmpty())
        return true;
    for (const QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy() == w && l->isVisibleTo(window) && hasAccessKey(l->text())) return true;
    return false;
}

// What stands for the control's command on the keyboard (an action or a control), if any.
inline const QObject* keyboardWayOf(const QObject* o) {
    if (const QObject* way = forms::keyboardWay(o)) return way;
    if (const auto* tb = qobject_cast<const QToolButton*>(o); tb && tb->defaultAction()) {
        const QAction* own = tb->defaultAction();
        if (const QObject* way = forms::keyboardWay(own)) return way;
        return own;
    }
    return nullptr;
}

inline QWidget* nextFocusable(QWidget* from, const QWidget* window) {
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() &&
            w->isEnabled() && !w->focusProxy())
            return w;
    return nullptr;
}

}  // namespace keyboard_reach_detail

// Walks the window's Tab cycle (the window is shown and made active first) and its menus,
// and lists what the keyboard reaches and what it does not. Pressing Tab in a box that
// keeps it types a tab there: give the walk a window whose text may change.
inline KeyboardReach keyboardReach(QWidget* window, const MouseParts& parts = {}) {
    using namespace keyboard_reach_detail;
    KeyboardReach out;
    window->show();
    window->raise();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, 10000)) {
        out.mouseOnly << QStringLiteral("(the window never became active)");
        return out;
    }
    QWidget* at = QApplication::focusWidget();
    if (!at || at->window() != window) {
        QTest::keyClick(window, Qt::Key_Tab);
        at = QApplication::focusWidget();
    }
    QList<QWidget*> cycle;
    while (at && at->window() == window && !cycle.contains(at) && cycle.size() < 1000) {
        cycle << at;
        out.tabCycle << describe(at);
        QTest::keyClick(at, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        // The only control that takes the focus keeps it: that is no trap.
        if (next == at && !nextFocusable(at, window)) break;
        if (next == at) {
            QTest::keyClick(at, Qt::Key_Tab, Qt::ControlModifier);
            next = QApplication::focusWidget();
            if (next == at) {
                out.tabTraps << describe(at);
                // Go on past it, as Shift+Tab around the cycle would reach the rest.
                next = nextFocusable(at, window);
                if (next) next->setFocus(Qt::TabFocusReason);
                QCoreApplication::processEvents();
                next = QApplication::focusWidget();
            } else {
                out.ctrlTab << describe(at);
            }
        }
        at = next;
    }

    QSet<const QAction*> reach = menuReach(window);
    reach.unite(shortcutReach(window));
    const auto wayReached = [&reach, &cycle](const QObject* way) {
        if (const auto* a = qobject_cast<const QAction*>(way))
            return a->isEnabled() && reach.contains(a);
        if (const auto* w = qobject_cast<const QWidget*>(way))
            return w->isEnabled() && inCycle(w, cycle);
        return false;
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || !w->isEnabled() || partOfAnother(w, window) ||
            !isCommand(w, parts))
            continue;
        if (inCycle(w, cycle) || ownKey(w, window) || wayReached(keyboardWayOf(w))) continue;
        out.mouseOnly << describe(w);
    }
    for (const QMenu* menu : parts.popupMenus) {
        QSet<const QAction*> entries;
        collectMenu(menu, entries);
        for (const QAction* a : entries) {
            if (wayReached(a) || wayReached(forms::keyboardWay(a))) continue;
            out.mouseOnly << QStringLiteral("entry \"%1\" of the popup menu %2")
                                 .arg(a->text(), menu->objectName());
        }
    }
    return out;
}

}  // namespace testing_support
