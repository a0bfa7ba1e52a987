// The greeting box as the compose window will host it: the real box, a plain body
// and another control to move the focus to, driven by keys, clicks and the drop-down.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "GreetingBox.h"
#include "support/RichPaste.h"

using namespace Qt::StringLiterals;

namespace {

class GreetingHost : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(500, 300);
        box = new GreetingBox(window.get());
        box->setGeometry(10, 10, 400, 24);
        body = new QPlainTextEdit(window.get());
        body->setGeometry(10, 80, 480, 200);
        other = new QLineEdit(window.get());
        other->setGeometry(10, 44, 200, 24);
        box->setBody(body);
        body->setPlainText(u"一行目\n二行目\n三行目"_s);
        box->fillPhrases();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        other->setFocus(Qt::MouseFocusReason);
    }
    void enterBox() {
        box->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(box->hasFocus());
    }
    void leaveTo(QWidget* w) {
        w->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(w->hasFocus());
    }
    // Japanese text arrives from the input method as a committed string.
    void type(const QString& text) {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(box->lineEdit(), &commit);
    }
    // Picks an item from the drop-down with the mouse, as a user does.
    void pick(int index) {
        box->showPopup();
        QAbstractItemView* view = box->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        const QRect r = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        QTRY_VERIFY(!view->window()->isVisible());
    }

    std::unique_ptr<QWidget> window;
    GreetingBox* box = nullptr;
    QPlainTextEdit* body = nullptr;
    QLineEdit* other = nullptr;
};

const QString kFourth = u"いつもお世話になっております。"_s;

TEST_F(GreetingHost, LoadOffersThePhrasesWithAnEmptyText) {
    EXPECT_EQ(box->objectName(), u"Combo1"_s);
    EXPECT_TRUE(box->isEditable());
    ASSERT_EQ(box->count(), 8);
    EXPECT_EQ(box->itemText(3), kFourth);
    EXPECT_EQ(box->currentText(), QString());
    // Filling is no choice: the body stays.
    EXPECT_EQ(body->toPlainText(), u"一行目\n二行目\n三行目"_s);
}

TEST_F(GreetingHost, AChoiceBecomesTheWholeBodyAsPlainText) {
    testing_support::pasteRichText(body, u"<b>太字の本文</b><br>二行目"_s);
    enterBox();
    pick(3);
    EXPECT_EQ(body->toPlainText(), kFourth);
    QTextCursor cursor(body->document());
    cursor.setPosition(1);
    EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);

    // The same phrase again, after the body was written on, replaces it again.
    leaveTo(body);
    body->setPlainText(kFourth + u"\n続き"_s);
    enterBox();
    pick(3);
    EXPECT_EQ(body->toPlainText(), kFourth);
}

TEST_F(GreetingHost, ChoosingByKeyWritesTheBody) {
    enterBox();
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(body->toPlainText(), box->itemText(0));
}

TEST_F(GreetingHost, AnOwnTextTypedAndLeftBecomesTheBody) {
    enterBox();
    type(u"よろしく"_s);
    type(u"お願いします。"_s);
    // Neither the drop-down nor another window ends the stay in the box.
    box->showPopup();
    EXPECT_EQ(body->toPlainText(), u"一行目\n二行目\n三行目"_s);
    box->hidePopup();
    leaveTo(body);
    EXPECT_EQ(body->toPlainText(), u"よろしくお願いします。"_s);
    // Not made an item, and not completed from the phrases.
    EXPECT_EQ(box->count(), 8);
}

TEST_F(GreetingHost, PassingThroughTheBoxKeepsTheBody) {
    // Right after opening, nothing chosen: the body the user began stays.
    enterBox();
    leaveTo(other);
    EXPECT_EQ(body->toPlainText(), u"一行目\n二行目\n三行目"_s);

    // After a choice and lines written below it, passing again keeps them.
    enterBox();
    pick(3);
    leaveTo(body);
    body->setPlainText(kFourth + u"\n本日はご連絡まで。"_s);
    enterBox();
    leaveTo(other);
    EXPECT_EQ(body->toPlainText(), kFourth + u"\n本日はご連絡まで。"_s);
}

}  // namespace
