/*
 * Checks that a text cursor left alone stops blinking after a while, and that input, a change of
 * focus or the end of the watch starts it again. The tests read this from the watch's own state,
 * from the application-wide cursor flash time, which is 0 during a rest, and from the number of
 * times the box is painted. Because that flash time is shared by the whole process, the fixture
 * saves it first and puts it back last.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "forms/CaretRest.h"

namespace {

// Counts its paint events, which is how a blink becomes visible to a test.
class CountingBox : public QLineEdit {
  public:
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        QLineEdit::paintEvent(event);
    }
};

// A window with a focused box, a fast blink and a short rest; the platform's own blink
// time is given back afterwards.
class CaretRestTest : public ::testing::Test {
  protected:
    // The flash time covers a full cycle of on and off, so a blinking cursor repaints about every
    // 100 ms. The rest is long enough for several blinks to be seen before it starts.
    static constexpr int kBlinkMs = 200;
    static constexpr int kRestMs = 1500;

    void SetUp() override {
        platformBlink_ = QGuiApplication::styleHints()->cursorFlashTime();
        // Set before the watch is made, because the tests expect it to give back this value and
        // not the platform's.
        QGuiApplication::styleHints()->setCursorFlashTime(kBlinkMs);
        auto* layout = new QVBoxLayout(&window_);
        box_ = new CountingBox;
        box_->setText(QStringLiteral("100"));
        other_ = new QPushButton(QStringLiteral("OK"));
        // The layout hands both widgets to window_, which deletes them; the fixture's pointers own
        // nothing.
        layout->addWidget(box_);
        layout->addWidget(other_);
        window_.show();
        window_.activateWindow();
        // A cursor blinks only in the focused box of an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        box_->setFocus();
        rest_ = std::make_unique<forms::CaretRest>(*qApp, kRestMs);
    }
    void TearDown() override {
        // The watch goes first: its end can write the flash time, which would undo the next line.
        rest_.reset();
        QGuiApplication::styleHints()->setCursorFlashTime(platformBlink_);
    }

    // Whether the box repaints on its own within a few blinks.
    bool blinks() {
        const int before = box_->paints;
        // Two repaints are asked for, since a key or a focus change may cause one without any
        // blinking.
        return QTest::qWaitFor([&] { return box_->paints >= before + 2; }, 20 * kBlinkMs);
    }
    void waitForRest() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return rest_->resting(); }, 10 * kRestMs));
    }

    QWidget window_;
    CountingBox* box_ = nullptr;
    QPushButton* other_ = nullptr;
    std::unique_ptr<forms::CaretRest> rest_;
    int platformBlink_ = 0;
};

TEST_F(CaretRestTest, ALeftAloneCursorStaysLitWithoutRepaintsUntilTheNextKey) {
    QTest::keyClick(box_, Qt::Key_End);
    EXPECT_TRUE(blinks()) << "the cursor blinks while the box is used";

    waitForRest();
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 0);
    QTest::qWait(2 * kBlinkMs);  // the cursor is lit once more
    const QImage lit = box_->grab().toImage();
    // Read after the grab, because grabbing paints the box and would count as a repaint.
    const int paints = box_->paints;
    // Over these 1000 ms a blinking cursor would repaint about ten times.
    QTest::qWait(5 * kBlinkMs);
    EXPECT_EQ(box_->paints, paints) << "nothing repaints a resting cursor";

    QTest::keyClick(box_, Qt::Key_Home);
    EXPECT_FALSE(rest_->resting());
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), kBlinkMs);
    EXPECT_TRUE(blinks()) << "a key makes the cursor blink again";

    // The resting cursor was drawn: the box without its focus has none.
    other_->setFocus();
    EXPECT_NE(box_->grab().toImage(), lit);
}

TEST_F(CaretRestTest, APressOrAChangeOfFocusWakesTheCursorToo) {
    const std::pair<const char*, std::function<void()>> wakers[] = {
        {"a mouse press", [&] { QTest::mouseClick(box_, Qt::LeftButton); }},
        {"a change of focus", [&] { other_->setFocus(); }},
    };
    for (const auto& [what, wake] : wakers) {
        // Each way of waking needs a cursor at rest, so every round waits for a new one.
        waitForRest();
        wake();
        EXPECT_FALSE(rest_->resting()) << what;
        EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), kBlinkMs) << what;
        // After the second waker the focus is on the button; the box must have it again for a
        // cursor to blink.
        box_->setFocus();
    }
}

TEST_F(CaretRestTest, TheRestEndsWithItsWatchAndGivesThePlatformsBlinkBack) {
    waitForRest();
    // TearDown resets the pointer again, which does nothing once it is null.
    rest_.reset();
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), kBlinkMs);
}

}  // namespace
