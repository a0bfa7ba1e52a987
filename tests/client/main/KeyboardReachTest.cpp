// Every window of the client walked from the keyboard alone: its Tab cycle and its menus
// reach every enabled command the mouse reaches (support/KeyboardReach.h says how), and
// no box keeps the Tab key without letting Ctrl+Tab move on.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>
#include <string>

#include "FlashForm.h"
#include "FriendForm.h"
#include "HelpForm.h"
#include "MainForm.h"
#include "MemoryForm.h"
#include "MonthForm.h"
#include "SetForm.h"
#include "StayForm.h"
#include "TaikiForm.h"
#include "TimeForm.h"
#include "TyakuForm.h"
#include "VipFlashForm.h"
#include "client/main/ClientTest.h"
#include "forms/KeyboardWay.h"
#include "forms/TabOut.h"
#include "support/KeyboardReach.h"

using namespace Qt::StringLiterals;
using testing_support::KeyboardReach;
using testing_support::keyboardReach;
using testing_support::MouseParts;

namespace {

// A window, how it is opened, what of it answers the mouse without telling so, and how
// its views are brought up in turn (its tabs): false when there is no such view.
struct WindowRow {
    std::string window;
    std::function<QWidget*()> open;
    std::function<MouseParts(QWidget*)> mouseParts;
    std::function<bool(QWidget*, int view)> showView;
};

std::ostream& operator<<(std::ostream& os, const WindowRow& row) { return os << row.window; }

template <typename F>
WindowRow row(
    std::string window, F* (*open)(),
    std::function<MouseParts(F*)> parts = [](F*) { return MouseParts{}; },
    std::function<bool(F*, int)> showView = [](F*, int view) { return view == 0; }) {
    return {std::move(window), [open] { return static_cast<QWidget*>(open()); },
            [parts](QWidget* w) { return parts(static_cast<F*>(w)); },
            [showView](QWidget* w, int view) { return showView(static_cast<F*>(w), view); }};
}

MouseParts nothingMore(QWidget*) { return {}; }

std::vector<WindowRow> everyWindow() {
    return {
        // The picture menu opens only on a right click on the still picture.
        row<MainForm>("MainForm", forms::mainForm,
                      [](MainForm* f) {
                          return MouseParts{{}, {f->pictureMenu()}};
                      }),
        row<SetForm>("SetForm", forms::setForm, nothingMore,
                     [](SetForm* f, int tab) {
                         f->SSTab1->setCurrentIndex(tab);
                         return tab < f->SSTab1->count();
                     }),
        row<FriendForm>("FriendForm", forms::friendForm),
        row<MemoryForm>("MemoryForm", forms::memoryForm),
        row<TimeForm>("TimeForm", forms::timeForm),
        row<MonthForm>("MonthForm", forms::monthForm),
        row<TaikiForm>("TaikiForm", forms::taikiForm),
        row<StayForm>("StayForm", forms::stayForm),
        row<FlashForm>("FlashForm", forms::flashForm),
        row<VipFlashForm>("VipFlashForm", forms::vipFlashForm),
        row<HelpForm>("HelpForm", forms::helpForm),
        row<TyakuForm>("TyakuForm", forms::tyakuForm),
    };
}

class KeyboardReachOf : public testing_support::ClientTest,
                        public testing::WithParamInterface<WindowRow> {};

TEST_P(KeyboardReachOf, EveryCommandWithoutAMouse) {
    QWidget* window = GetParam().open();
    ASSERT_NE(window, nullptr);
    for (int view = 0; GetParam().showView(window, view); ++view) {
        SCOPED_TRACE(view);
        const KeyboardReach reach = keyboardReach(window, GetParam().mouseParts(window));
        const std::string cycle = reach.tabCycle.join(u"\n  ").toStdString();
        EXPECT_TRUE(reach.mouseOnly.isEmpty())
            << "only the mouse reaches:\n  " << reach.mouseOnly.join(u"\n  ").toStdString()
            << "\nthe Tab cycle:\n  " << cycle;
        EXPECT_TRUE(reach.tabTraps.isEmpty())
            << "keeps the Tab key:\n  " << reach.tabTraps.join(u"\n  ").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, KeyboardReachOf, testing::ValuesIn(everyWindow()),
                         [](const testing::TestParamInfo<WindowRow>& info) {
                             return info.param.window;
                         });

// The walk itself, on a small window: what it must find and what it must let pass.
class KeyboardReachWalk : public testing_support::ClientTest {};

TEST_F(KeyboardReachWalk, FindsToolbarKeysAndTrapsAndFollowsTheirKeyboardWays) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new QMenuBar(&window);
    layout->setMenuBar(bar);
    QMenu* menu = bar->addMenu(u"操作(&O)"_s);
    auto* toolbar = new QToolBar(&window);
    layout->addWidget(toolbar);
    QAction* served = toolbar->addAction(u"あり"_s);
    QAction* bare = toolbar->addAction(u"なし"_s);
    QAction* entry = menu->addAction(u"あり"_s);
    forms::setKeyboardWay(served, entry);
    auto* body = new QPlainTextEdit(&window);  // keeps Tab and Ctrl+Tab
    body->setObjectName(u"body"_s);
    layout->addWidget(body);
    auto* leaving = new QPlainTextEdit(&window);  // keeps Tab; Ctrl+Tab moves on
    leaving->setObjectName(u"leaving"_s);
    forms::leaveWithCtrlTab(leaving);
    layout->addWidget(leaving);
    auto* padKey = new QPushButton(u"↓"_s, &window);
    padKey->setFocusPolicy(Qt::NoFocus);
    forms::setKeyboardWay(padKey, body);
    layout->addWidget(padKey);
    auto* lone = new QPushButton(u"ひとり"_s, &window);
    lone->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(lone);
    layout->addWidget(new QLineEdit(&window));

    KeyboardReach reach = keyboardReach(&window);
    EXPECT_EQ(reach.mouseOnly.size(), 2) << reach.mouseOnly.join(u", ").toStdString();
    EXPECT_TRUE(reach.mouseOnly.filter(u"なし"_s).size() == 1);
    EXPECT_TRUE(reach.mouseOnly.filter(u"ひとり"_s).size() == 1);
    EXPECT_EQ(reach.tabTraps.filter(u"body"_s).size(), 1);
    EXPECT_EQ(reach.tabTraps.filter(u"leaving"_s).size(), 0);
    EXPECT_EQ(reach.ctrlTab.filter(u"leaving"_s).size(), 1);

    // A disabled menu entry is no way; a disabled key is no command.
    entry->setEnabled(false);
    bare->setEnabled(false);
    lone->hide();
    reach = keyboardReach(&window);
    ASSERT_EQ(reach.mouseOnly.size(), 1) << reach.mouseOnly.join(u", ").toStdString();
    EXPECT_TRUE(reach.mouseOnly.first().contains(u"あり"_s));
}

}  // namespace
