/*
 * Follows a window through its slot: the first use creates and loads it, hiding or a refused close
 * keeps it, and an accepted close unloads it so that the next use starts afresh. The sample window
 * reports through static members, because a test often looks after the window is gone. The fixture
 * resets them before each test and unloads a window left over afterwards. The later tests use the
 * same window to check sizes kept in twips and line breaks entered into a single-line box.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <functional>

#include "forms/Form.h"
#include "forms/Twips.h"
#include "support/QtPrinters.h"

namespace {

// A window with the shapes the system's windows have: a load that reads its own
// controls through its accessor, a handler run by setting a control from code, and an
// unload that can be refused.
class SampleForm : public forms::Form {
  public:
    static inline int loads = 0;
    static inline int unloads = 0;
    static inline bool keepOpen = false;
    static inline bool closeAgainWhileAsked = false;
    static inline QString savedText;

    SampleForm() {
        Text1 = new QLineEdit(this);
        Check1 = new QCheckBox(this);
        // Connected before load runs, so that a change made there reaches the handler. The signal
        // comes only when the state changes: checking a checked box runs nothing.
        connect(Check1, &QCheckBox::stateChanged, this, [this] { Check1_Click(); });
    }
    void load() override;
    bool queryUnload() override {
        // As a second click on the close box while a question is open would.
        if (closeAgainWhileAsked) close();
        return !keepOpen;
    }
    void unload() override {
        ++unloads;
        savedText = Text1->text();
    }
    void Check1_Click() {
        Text1->setText(Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }

    QLineEdit* Text1;
    QCheckBox* Check1;
};

// get() creates and loads the window when there is none; exists() and peek() only look. The slot
// stands before load's body because that body goes through it.
forms::FormSlot<SampleForm> sampleSlot;
SampleForm* sampleForm() { return sampleSlot.get(); }

void SampleForm::load() {
    ++loads;
    // The slot must already hand out the window being loaded. If it made another one here, that
    // one's load would come here too, and so on.
    sampleForm()->Check1->setChecked(true);  // reaches itself while loading
}

class Forms : public ::testing::Test {
  protected:
    void SetUp() override {
        SampleForm::loads = SampleForm::unloads = 0;
        SampleForm::keepOpen = false;
        SampleForm::closeAgainWhileAsked = false;
        SampleForm::savedText.clear();
    }
    void TearDown() override {
        // Asked first because sampleForm() would create and load a window just to close it.
        if (sampleSlot.exists()) {
            // A test may have left the refusal on, and the window would then stay in the slot for
            // the next test.
            SampleForm::keepOpen = false;
            sampleSlot.peek()->unloadForm();
        }
        // No event loop runs between tests, so objects given to deleteLater are deleted here
        // rather than during a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(Forms, FirstUseCreatesAndLoadsTheWindowOnceAndHidden) {
    EXPECT_FALSE(sampleSlot.exists());
    SampleForm* f = sampleForm();
    EXPECT_EQ(SampleForm::loads, 1);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->Text1->text(), QStringLiteral("1")) << "setting Check1 in load ran its handler";
    // The second use gives the same window, and the count below shows that it was not loaded
    // again.
    EXPECT_EQ(sampleForm(), f);
    EXPECT_EQ(SampleForm::loads, 1);
}

TEST_F(Forms, TheCloseBoxUnloadsAndTheNextUseCreatesAFreshWindow) {
    SampleForm* f = sampleForm();
    f->show();
    f->Text1->setText(QStringLiteral("kept"));
    // After an accepted close `f` must not be used; what the test still needs was saved by unload.
    EXPECT_TRUE(f->close());
    EXPECT_EQ(SampleForm::unloads, 1);
    EXPECT_EQ(SampleForm::savedText, QStringLiteral("kept"));
    EXPECT_FALSE(sampleSlot.exists());
    SampleForm* g = sampleForm();
    EXPECT_EQ(SampleForm::loads, 2);
    // The "1" comes from a new load; "kept" would mean that the old window had been handed out
    // again.
    EXPECT_EQ(g->Text1->text(), QStringLiteral("1"));
}

TEST_F(Forms, ARefusedUnloadKeepsTheWindow) {
    SampleForm* f = sampleForm();
    f->show();
    SampleForm::keepOpen = true;
    EXPECT_FALSE(f->close());
    // Unloading from code asks the same question as the close box and can be refused as well.
    EXPECT_FALSE(f->unloadForm());
    EXPECT_TRUE(sampleSlot.exists());
    EXPECT_EQ(SampleForm::unloads, 0);
    EXPECT_TRUE(f->isVisible());
}

TEST_F(Forms, ASecondCloseDuringTheQuestionNeitherUnloadsTwiceNorHides) {
    SampleForm* f = sampleForm();
    f->show();
    SampleForm::closeAgainWhileAsked = true;
    SampleForm::keepOpen = true;
    // One call from the test, two closes: queryUnload closes again before it refuses. The inner
    // close must not hide the window.
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(SampleForm::unloads, 0);
    SampleForm::keepOpen = false;
    // The second close still happens inside the question, and although the answer is now yes,
    // unload runs once.
    EXPECT_TRUE(f->close());
    EXPECT_EQ(SampleForm::unloads, 1);
}

TEST_F(Forms, HidingKeepsTheWindowAndItsContents) {
    SampleForm* f = sampleForm();
    f->show();
    f->Text1->setText(QStringLiteral("draft"));
    f->hide();
    // A hidden window is still in the slot, so this reaches the old text and loads nothing.
    EXPECT_EQ(sampleForm()->Text1->text(), QStringLiteral("draft"));
    EXPECT_EQ(SampleForm::unloads, 0);
}

TEST_F(Forms, OuterSizeInTwipsDoesNotDriftUntilTheUserResizes) {
    SampleForm* f = sampleForm();
    // Applying what was read back, as each load applies what the last unload stored.
    int w = 7883;
    int h = 6121;
    // At 15 twips to a pixel, 7883 is about 525.5 pixels, so a width worked out from pixels would
    // come back as 7875 or 7890. The form has to remember the twips it was given.
    for (int round = 0; round < 3; ++round) {
        f->setOuterSizeTwips(w, h);
        w = f->outerWidthTwips();
        h = f->outerHeightTwips();
    }
    EXPECT_EQ(w, 7883);
    EXPECT_EQ(h, 6121);
    EXPECT_EQ(f->width(), forms::twipsToPx(7883));
    f->resize(400, 300);  // as a user's drag would
    // A resize from elsewhere makes the remembered twips stale, so the size is now taken from the
    // pixels: 400 gives 6000 and 300 gives 4500.
    EXPECT_EQ(f->outerWidthTwips(), 400 * 15);
    EXPECT_EQ(f->outerHeightTwips(), 300 * 15);
}

TEST_F(Forms, AStoredSizeThatWouldHideTheWindowGivesWayToTheDesign) {
    SampleForm* f = sampleForm();
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // Ten pixels wider than the usable screen, in twips: a screen 1024 wide gives 1034 * 15 =
    // 15510.
    const int tooWide = (screen.width() + 10) * 15;
    const std::pair<int, int> unusable[] = {
        {0, 0}, {0, 4000}, {5000, 0}, {-15, 4000}, {tooWide, 4000}};
    for (const auto& [w, h] : unusable) {
        f->setStoredOuterSizeTwips(w, h, 7000, 5000);
        // One bad side discards both: for 0 x 4000 the height is usable, yet it becomes 5000 along
        // with the width.
        EXPECT_EQ(f->outerWidthTwips(), 7000) << w << " x " << h;
        EXPECT_EQ(f->outerHeightTwips(), 5000) << w << " x " << h;
    }
    // A good size is taken even after the design has stood in.
    f->setStoredOuterSizeTwips(6000, 4500, 7000, 5000);
    EXPECT_EQ(f->outerWidthTwips(), 6000);
    EXPECT_EQ(f->outerHeightTwips(), 4500);
    // Below the window's least size in either direction, the design stands in too.
    f->setMinimumSize(100, 50);
    // Each pair misses the least size by one pixel on one side: 1485 / 15 = 99 against 100, and
    // 735 / 15 = 49 against 50.
    for (const auto& [w, h] : {std::pair{1485, 4500}, std::pair{6000, 735}}) {
        f->setStoredOuterSizeTwips(w, h, 7000, 5000);
        EXPECT_EQ(f->outerWidthTwips(), 7000) << w << " x " << h;
        EXPECT_EQ(f->outerHeightTwips(), 5000) << w << " x " << h;
    }
    // Exactly 100 x 50 pixels: the least size itself is still accepted.
    f->setStoredOuterSizeTwips(1500, 750, 7000, 5000);
    EXPECT_EQ(f->outerWidthTwips(), 1500);
    EXPECT_EQ(f->outerHeightTwips(), 750);
}

TEST_F(Forms, WhatTheUserPutsIntoASingleLineBoxStaysOnOneLine) {
    QLineEdit* box = sampleForm()->Text1;
    auto fromClipboard = [box](const QString& text, auto deliver) {
        QGuiApplication::clipboard()->setText(text);
        deliver();
    };
    const std::pair<const char*, std::function<void(const QString&)>> ways[] = {
        {"Ctrl+V",
         [&](const QString& t) {
             fromClipboard(t, [box] { QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier); });
         }},
        {"the menu's paste", [&](const QString& t) { fromClipboard(t, [box] { box->paste(); }); }},
        {"an input method",
         [box](const QString& t) {
             // A committed text reaches the box without a key press or a paste, so cleaning only
             // those two would miss it.
             QInputMethodEvent commit;
             commit.setCommitString(t);
             QCoreApplication::sendEvent(box, &commit);
         }},
    };
    // Put between "a" and "b": the text then, and where the cursor stands.
    const std::tuple<QString, QString, int> cases[] = {
        {QStringLiteral("x\r\ny"), QStringLiteral("ax yb"), 4},
        {QStringLiteral("x\ny\n"), QStringLiteral("ax y b"), 5},
        {QStringLiteral("\r"), QStringLiteral("a b"), 2},
        {QStringLiteral("\r\n\r\n"), QStringLiteral("a  b"), 3},
        {QString::fromUtf16(u"x\0y", 3), QStringLiteral("axyb"), 3},
        {QStringLiteral("xy"), QStringLiteral("axyb"), 3},
    };
    for (const auto& [way, put] : ways) {
        // A break becomes one space, and CR LF counts as one break: "x\r\ny" goes in as "x y",
        // three characters after position 1, so the cursor stands at 4. Two such pairs give two
        // spaces and cursor 3. A NUL is dropped without a space.
        for (const auto& [text, shown, cursor] : cases) {
            box->setText(QStringLiteral("ab"));
            box->setCursorPosition(1);
            put(text);
            EXPECT_EQ(box->text(), shown) << way << " " << qPrintable(text.toHtmlEscaped());
            EXPECT_EQ(box->cursorPosition(), cursor) << way << " " << qPrintable(shown);
        }
    }

    // A text set from code is kept: a hidden box may carry a mail body.
    box->setText(QStringLiteral("line 1\r\nline 2\n"));
    EXPECT_EQ(box->text(), QStringLiteral("line 1\r\nline 2\n"));
    // Once the user edits it, nothing in it can break a line any more.
    box->end(false);
    // The cursor stands behind the last break, so the typed mark follows the space which that
    // break turns into. The edit cleans the whole text, not just what was typed.
    QTest::keyClicks(box, QStringLiteral("!"));
    EXPECT_EQ(box->text(), QStringLiteral("line 1 line 2 !"));
}

}  // namespace
