// The compose and reply windows from the keyboard alone: where the focus starts, the
// order Tab walks, the address boxes and bodies Tab and Ctrl+Tab leave, the Cc choices,
// the size slider and its box, and the style keys of the bodies.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

#include "AttachmentPanel.h"
#include "BackForm.h"
#include "CcForm.h"
#include "ClientState.h"
#include "GreetingBox.h"
#include "WriteForm.h"
#include "client/main/ClientTest.h"
#include "support/KeyboardReach.h"

using namespace Qt::StringLiterals;

namespace {

class ComposeKeys : public testing_support::ClientTest {
  protected:
    void SetUp() override {
        ClientTest::SetUp();
        client::state().setCcMode(0);
    }
    template <class F>
    static F* shown(F* f) {
        f->show();
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        return f;
    }
    static QString focusName() {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : u"(none)"_s;
    }
    // The names Tab reaches from the focused control until it comes back to it, at most
    // limit presses.
    static QStringList tabCycle(QWidget* window, int limit = 60) {
        const QString start = focusName();
        QStringList seen{start};
        for (int i = 0; i < limit; ++i) {
            QWidget* on = QApplication::focusWidget() ? QApplication::focusWidget() : window;
            // A body takes Tab as a character; Ctrl+Tab leaves it.
            const bool body = on->objectName() == u"rtfEd";
            QTest::keyClick(on, Qt::Key_Tab, body ? Qt::ControlModifier : Qt::NoModifier);
            if (focusName() == start) return seen;
            seen << focusName();
        }
        seen << u"(no way back)"_s;
        return seen;
    }
    // The control Tab (forwards) or Shift+Tab reaches from `from`, by the window's chain.
    static QWidget* tabStopBeside(QWidget* from, bool forwards) {
        for (QWidget* w = forwards ? from->nextInFocusChain() : from->previousInFocusChain();
             w && w != from; w = forwards ? w->nextInFocusChain() : w->previousInFocusChain()) {
            if (w->window() == from->window() && (w->focusPolicy() & Qt::TabFocus) &&
                w->isVisible() && w->isEnabled() && !w->focusProxy())
                return w;
        }
        return nullptr;
    }
    // The entry path from the window's menu bar by access key and arrow keys finds the
    // entry, enabled.
    static QAction* entryReached(QMenuBar* bar, const QString& menuCaption, const QString& name) {
        for (QAction* top : bar->actions()) {
            if (top->text() != menuCaption || !top->menu()) continue;
            QAction* a = top->menu()->findChild<QAction*>(name);
            if (!a)
                a = [&]() -> QAction* {
                    for (QAction* e : top->menu()->actions())
                        if (e->objectName() == name) return e;
                    return nullptr;
                }();
            return a && a->isEnabled() && top->isEnabled() ? a : nullptr;
        }
        return nullptr;
    }
};

TEST_F(ComposeKeys, TheComposeWindowOpensInItsToBoxAndTabWalksItFromTheTopDown) {
    WriteForm* f = shown(forms::writeForm());
    EXPECT_EQ(QApplication::focusWidget(), f->ToText);
    const QStringList cycle = tabCycle(f);
    const QStringList expected{
        u"ToText"_s,        u"SubjectText"_s, u"Command6"_s,  u"Command18"_s,
        u"Combo1"_s,        u"Check1"_s,      u"Label5"_s,    u"Label6"_s,
        u"AttachCommand"_s, u"Command10"_s,   u"Command16"_s, u"AttachText"_s,
        u"rtfEd"_s,         u"Command17"_s,   u"List1"_s,     u"Option2"_s};
    // Only the part from the To box to the panel is fixed here; the command rows come
    // after the panel and before the To box again.
    ASSERT_GE(cycle.size(), expected.size());
    EXPECT_EQ(cycle.mid(0, expected.size()), expected) << cycle.join(u' ').toStdString();
    const QStringList rows{u"Command1"_s,  u"Command5"_s,  u"Command8"_s,
                           u"Command7"_s,  u"Command12"_s, u"Command3"_s,
                           u"Command11"_s, u"HScroll1"_s,  u"Text10"_s};
    const qsizetype from = cycle.indexOf(u"Command1"_s);
    ASSERT_GE(from, 0) << cycle.join(u' ').toStdString();
    EXPECT_EQ(cycle.mid(from, rows.size()), rows) << cycle.join(u' ').toStdString();
    EXPECT_FALSE(cycle.contains(u"(no way back)"_s)) << cycle.join(u' ').toStdString();
    // Neither the To box nor the body took a tab character on the way.
    EXPECT_TRUE(f->ToText->toPlainText().isEmpty());
    EXPECT_TRUE(f->rtfEd->toPlainText().isEmpty());
}

TEST_F(ComposeKeys, InCcModeTheSubjectComesBeforeTheFortuneSwitch) {
    WriteForm* f = shown(forms::writeForm());
    f->SubjectText->setFocus();
    QTest::keyClick(f->Label6, Qt::Key_Space);
    ASSERT_FALSE(f->ToText->isEnabled());
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    // From the row above the To box, Tab goes past it to the subject, and on down.
    f->Text10->setFocus();
    const QStringList cycle = tabCycle(f);
    EXPECT_EQ(cycle.value(1), u"SubjectText"_s) << cycle.join(u' ').toStdString();
    EXPECT_FALSE(cycle.contains(u"ToText"_s));
    EXPECT_LT(cycle.indexOf(u"SubjectText"_s), cycle.indexOf(u"Check1"_s));
    EXPECT_LT(cycle.indexOf(u"Check1"_s), cycle.indexOf(u"rtfEd"_s));
}

TEST_F(ComposeKeys, TabLeavesTheAddressBoxAndCtrlTabLeavesEveryBody) {
    WriteForm* f = shown(forms::writeForm());
    QTest::keyClicks(f->ToText, u"a@example.jp"_s);
    QTest::keyClick(f->ToText, Qt::Key_Tab);
    EXPECT_EQ(f->ToText->toPlainText(), u"a@example.jp"_s);
    EXPECT_EQ(QApplication::focusWidget(), f->SubjectText);

    BackForm* b = forms::backForm();
    b->fillReply(u"Re: x"_s, u"b@example.jp"_s, u"本文"_s);
    for (QPlainTextEdit* body : {f->rtfEd, b->rtfEd}) {
        SCOPED_TRACE(body->window()->objectName().toStdString());
        shown(body->window());
        body->setFocus();
        body->moveCursor(QTextCursor::End);
        const QString before = body->toPlainText();
        // Tab itself is a character of the body.
        QTest::keyClick(body, Qt::Key_Tab);
        EXPECT_EQ(body->toPlainText(), before + u'\t');
        // Ctrl+Tab goes on to the control after the body in the window's Tab order, and
        // Ctrl+Shift+Tab back to the one before it.
        QTest::keyClick(body, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), tabStopBeside(body, true));
        EXPECT_EQ(body->toPlainText(), before + u'\t');
        body->setFocus();
        QTest::keyClick(body, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), tabStopBeside(body, false));
        EXPECT_EQ(body->toPlainText(), before + u'\t');
    }
}

// With the address panel closed the window is too narrow to show the panel's list, keys
// and choices: Tab never takes the focus there, and still walks every control in sight.
TEST_F(ComposeKeys, TabPassesOverThePanelOfTheNarrowWindow) {
    WriteForm* f = shown(forms::writeForm());
    const auto inSight = [f](const QWidget* w) {
        return QRect(w->mapTo(f, QPoint(0, 0)), w->size()).intersects(f->rect());
    };
    for (int i = 0; i < 2 && inSight(f->List1); ++i) f->Command5->click();
    ASSERT_FALSE(inSight(f->List1)) << "the panel did not close";
    f->ToText->setFocus();
    for (const bool forwards : {true, false}) {
        SCOPED_TRACE(forwards ? "Tab" : "Shift+Tab");
        QStringList cycle{focusName()};
        for (int i = 0; i < 60; ++i) {
            QWidget* on = QApplication::focusWidget();
            ASSERT_NE(on, nullptr);
            const bool body = on == f->rtfEd;
            if (forwards)
                QTest::keyClick(on, Qt::Key_Tab, body ? Qt::ControlModifier : Qt::NoModifier);
            else
                QTest::keyClick(on, Qt::Key_Backtab,
                                (body ? Qt::ControlModifier : Qt::NoModifier) | Qt::ShiftModifier);
            if (QApplication::focusWidget() == f->ToText) break;
            cycle << focusName();
            EXPECT_TRUE(inSight(QApplication::focusWidget())) << focusName().toStdString();
        }
        for (const QString& name : {u"SubjectText"_s, u"rtfEd"_s, u"Command1"_s, u"Text10"_s})
            EXPECT_TRUE(cycle.contains(name)) << cycle.join(u' ').toStdString();
    }
    f->Command5->click();
    EXPECT_TRUE(inSight(f->List1));
}

TEST_F(ComposeKeys, TheCcChoicesTakeTheFocusAndAnswerEnterSpaceAndTheMenu) {
    const struct {
        const char* how;
        std::function<void(WriteForm*)> choose;
        QString said;
    } ways[] = {
        {"Space on 手動で入力", [](WriteForm* f) { QTest::keyClick(f->Label5, Qt::Key_Space); },
         u"手動で入力が選択されました"_s},
        {"Enter on アドレス帳から入力",
         [](WriteForm* f) { QTest::keyClick(f->Label6, Qt::Key_Return); },
         u"アドレス帳から入力が選択されました"_s},
        {"menu 手動で入力", [](WriteForm* f) { f->action(u"mccsyudo"_s)->trigger(); },
         u"手動で入力が選択されました"_s},
        {"menu アドレス帳から入力", [](WriteForm* f) { f->action(u"mccaddress"_s)->trigger(); },
         u"アドレス帳から入力が選択されました"_s},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        WriteForm* f = shown(forms::writeForm());
        for (QLabel* l : {f->Label5, f->Label6}) EXPECT_EQ(l->focusPolicy(), Qt::StrongFocus);
        f->Label5->setFocus();
        // The focused choice looks as under the pointer.
        EXPECT_EQ(f->Label5->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        way.choose(f);
        ASSERT_TRUE(forms::ccFormExists());
        EXPECT_TRUE(forms::ccForm()->isVisible());
        EXPECT_EQ(forms::ccForm()->Label3->text(), way.said);
        EXPECT_EQ(client::state().ccMode(), 1);
        forms::writeForm()->Command3_Click();
        EXPECT_FALSE(forms::ccFormExists());
    }
    // The entries stand in the Sub menu, each with its access key.
    WriteForm* f = forms::writeForm();
    for (const QString& name : {u"mccsyudo"_s, u"mccaddress"_s}) {
        QAction* a = entryReached(f->menuBar(), u"Sub(&S)"_s, name);
        ASSERT_NE(a, nullptr) << name.toStdString();
        EXPECT_TRUE(a->text().contains(u'&')) << a->text().toStdString();
    }
}

TEST_F(ComposeKeys, TheSizeSliderAndItsBoxFollowTheArrowKeys) {
    auto check = [](QScrollBar* slider, QLineEdit* number) {
        slider->setValue(10);
        for (QWidget* w : {static_cast<QWidget*>(slider), static_cast<QWidget*>(number)})
            EXPECT_EQ(w->focusPolicy(), Qt::StrongFocus) << w->objectName().toStdString();
        // Page Up and Page Down on the box move the slider by its page.
        const int page = slider->pageStep();
        ASSERT_LE(10 + page, slider->maximum());
        const struct {
            QWidget* on;
            Qt::Key key;
            int expected;
        } steps[] = {{slider, Qt::Key_Right, 11},
                     {slider, Qt::Key_Left, 10},
                     {number, Qt::Key_Up, 11},
                     {number, Qt::Key_Right, 12},
                     {number, Qt::Key_Down, 11},
                     {number, Qt::Key_Left, 10},
                     {number, Qt::Key_PageUp, 10 + page},
                     {number, Qt::Key_PageDown, 10}};
        for (const auto& s : steps) {
            s.on->setFocus();
            QTest::keyClick(s.on, s.key);
            EXPECT_EQ(slider->value(), s.expected) << s.on->objectName().toStdString();
            EXPECT_EQ(number->text(), QString::number(s.expected));
        }
        // The box only shows the size: no key writes into it.
        QTest::keyClicks(number, u"3"_s);
        EXPECT_EQ(number->text(), u"10"_s);
    };
    {
        SCOPED_TRACE("compose");
        WriteForm* f = shown(forms::writeForm());
        check(f->HScroll1, f->Text10);
        EXPECT_EQ(f->rtfEd->font().pointSize(), 10);
    }
    {
        SCOPED_TRACE("reply");
        BackForm* b = shown(forms::backForm());
        check(b->HScroll1, b->Text10);
        EXPECT_EQ(b->rtfEd->font().pointSize(), 10);
    }
}

TEST_F(ComposeKeys, CtrlBIAndUStyleTheBodyAsTheirKeysDo) {
    WriteForm* f = forms::writeForm();
    BackForm* b = forms::backForm();
    const struct {
        Qt::Key key;
        const char* name;
        std::function<bool(const QFont&)> on;
    } styles[] = {
        {Qt::Key_B, "Bold", [](const QFont& f) { return f.bold(); }},
        {Qt::Key_I, "Italic", [](const QFont& f) { return f.italic(); }},
        {Qt::Key_U, "Underline", [](const QFont& f) { return f.underline(); }},
    };
    for (auto [body, bar] :
         {std::pair{f->rtfEd, f->tbToolBar}, std::pair{b->rtfEd, b->tbToolBar}}) {
        shown(body->window());
        for (const auto& s : styles) {
            SCOPED_TRACE(std::string(s.name) + " in " + body->window()->objectName().toStdString());
            QAction* key = bar->findChild<QAction*>(QString::fromLatin1(s.name));
            ASSERT_NE(key, nullptr);
            EXPECT_EQ(key->shortcut(), QKeySequence(Qt::CTRL | s.key));
            body->setPlainText(u"文字"_s);
            body->setFocus();
            const bool before = s.on(body->font());
            QTest::keyClick(body, s.key, Qt::ControlModifier);
            const bool first = s.on(body->font());
            EXPECT_NE(first, before);
            QTest::keyClick(body, s.key, Qt::ControlModifier);
            // The two presses switch the style one way and back, whichever way the
            // shared switch stood.
            EXPECT_NE(first, s.on(body->font()));
            EXPECT_EQ(body->toPlainText(), u"文字"_s) << "the key wrote nothing";
        }
    }
}

TEST_F(ComposeKeys, TheReplyWindowOpensInItsToBoxAndTabWalksItFromTheTopDown) {
    BackForm* b = shown(forms::backForm());
    EXPECT_EQ(QApplication::focusWidget(), b->ToText);
    const QStringList cycle = tabCycle(b);
    EXPECT_FALSE(cycle.contains(u"(no way back)"_s)) << cycle.join(u' ').toStdString();
    // The held list and the hold panel are hidden at load; the rest in window order.
    const QStringList expected{u"ToText"_s,    u"SubjectText"_s, u"AttachCommand"_s, u"Command9"_s,
                               u"Command10"_s, u"Command6"_s,    u"AttachText"_s,    u"rtfEd"_s,
                               u"Command12"_s, u"Command2"_s,    u"Command3"_s,      u"Command1"_s,
                               u"Command7"_s,  u"Text10"_s,      u"HScroll1"_s};
    EXPECT_EQ(cycle, expected) << cycle.join(u' ').toStdString();
}

TEST_F(ComposeKeys, TheReplyAttachmentRowStaysWholeBesideTheHeldList) {
    BackForm* b = shown(forms::backForm());
    // From the design width on; narrower, the list covers the To box as well.
    for (int width : {9375, 10500, 12000}) {
        SCOPED_TRACE(width);
        b->setOuterSizeTwips(width, 7200);
        b->Picture5->show();
        QCoreApplication::processEvents();
        const QRect row = b->attachments->geometry();
        const QRect panel = b->Picture5->geometry();
        EXPECT_LE(row.right(), panel.left()) << "the held list covers the row";
        EXPECT_GE(b->attachments->AttachText->width(),
                  b->attachments->minimumSizeHint().width() - b->attachments->AttachText->x())
            << "the path box keeps its least room";
        const int shownWidth = row.width();
        b->Picture5->hide();
        QCoreApplication::processEvents();
        EXPECT_GE(b->attachments->width(), shownWidth) << "hidden, the list leaves its room";
    }
}

// Each window walked from the keyboard alone, as it opens and with what it shows later
// (the reply window's hold panel and held list): no command is left to the mouse, and
// no box keeps both Tab and Ctrl+Tab.
TEST_F(ComposeKeys, EveryCommandOfTheWritingWindowsWithoutAMouse) {
    const struct {
        const char* window;
        std::function<QWidget*()> open;
    } windows[] = {
        {"compose",
         [] {
             WriteForm* f = forms::writeForm();
             f->show();
             return f;
         }},
        {"compose with its hold panel",
         [] {
             WriteForm* f = forms::writeForm();
             f->show();
             f->Command7_Click();
             return f;
         }},
        {"reply",
         [] {
             BackForm* b = forms::backForm();
             b->show();
             return b;
         }},
        {"reply with its hold panel and held list",
         [] {
             BackForm* b = forms::backForm();
             b->show();
             b->Command7_Click();
             b->Picture5->show();
             return b;
         }},
        {"Cc",
         [] {
             CcForm* c = forms::ccForm();
             c->show();
             return c;
         }},
    };
    for (const auto& row : windows) {
        SCOPED_TRACE(row.window);
        QWidget* window = row.open();
        testing_support::MouseParts parts;
        if (auto* f = qobject_cast<WriteForm*>(window)) parts.clickable = {f->Label5, f->Label6};
        const testing_support::KeyboardReach reach = testing_support::keyboardReach(window, parts);
        EXPECT_TRUE(reach.mouseOnly.isEmpty())
            << "only the mouse reaches:\n  " << reach.mouseOnly.join(u"\n  ").toStdString()
            << "\nthe Tab cycle:\n  " << reach.tabCycle.join(u"\n  ").toStdString();
        EXPECT_TRUE(reach.tabTraps.isEmpty())
            << "keeps the Tab key:\n  " << reach.tabTraps.join(u"\n  ").toStdString();
        window->close();
        delete window;
    }
}

}  // namespace
