// The analog clock window: its hands from the program's clock, over the shipped dial
// or over a plain face of its own when the dial is missing.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <QTimer>

#include "MainForm.h"
#include "TimeForm.h"
#include "client/main/ClientTest.h"
#include "forms/Twips.h"
#include "support/Bytes.h"

namespace {

using forms::pxToTwips;

class ClockWindow : public testing_support::ClientTest {
  protected:
    void setClock(const QTime& t) { services->clockNow = QDateTime(QDate(2026, 3, 4), t); }
    void shipDial() {
        QDir().mkpath(data(QStringLiteral("DATA/Cdata")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TOVARO_DIAL_FILE),
                                data(QStringLiteral("DATA/Cdata/back.bmp"))));
    }
    static bool dark(QRgb c) { return qGray(c) < 60; }
    static bool light(QRgb c) { return qGray(c) > 160; }
};

TEST_F(ClockWindow, TheMenuEntryShowsAClockOnTopOfEveryWindow) {
    setClock(QTime(3, 0, 0));
    MainForm* main = forms::mainForm();
    main->menuAction(QStringLiteral("mtime"))->trigger();
    ASSERT_TRUE(forms::timeFormExists());
    TimeForm* f = forms::timeForm();
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(f->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("アナログ時計"));
    // The design's height; its width, 2355, leaves no title bar room for the caption
    // ("アナ… 計"): the window is as wide as the caption and the bar's boxes need.
    EXPECT_EQ(pxToTwips(f->height()), 2400);
    EXPECT_GE(pxToTwips(f->width()), 2355);
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(f->width(), QFontMetrics(bold).horizontalAdvance(f->windowTitle()) + 64);
    // The picture box keeps its size, the dial whole in the middle.
    EXPECT_EQ(f->picMain->size(), QSize(160, 160));
    EXPECT_EQ(f->picMain->y(), 0);
    EXPECT_LE(std::abs(f->picMain->geometry().center().x() - f->rect().center().x()), 1);
    EXPECT_EQ(f->Timer1->interval(), 100);
    EXPECT_TRUE(f->Timer1->isActive());

    // A second showing brings up the same clock.
    main->menuAction(QStringLiteral("mtime"))->trigger();
    EXPECT_EQ(forms::timeForm(), f);
}

TEST_F(ClockWindow, EachTickDrawsTheHandsOfTheTimeNow) {
    setClock(QTime(3, 0, 0));
    TimeForm* f = forms::timeForm();
    EXPECT_EQ(f->picMain->hands()[0], QPoint(120, 80)) << "drawn at the load";
    EXPECT_EQ(f->picMain->hands()[1], QPoint(80, 20));
    EXPECT_EQ(f->picMain->hands()[2], QPoint(80, 20));

    setClock(QTime(6, 30, 15));
    f->Timer1_Timer();
    EXPECT_EQ(f->picMain->hands()[0], QPoint(70, 119));
    EXPECT_EQ(f->picMain->hands()[1], QPoint(80, 140));
    EXPECT_EQ(f->picMain->hands()[2], QPoint(140, 80));

    // The timer itself moves the hands on.
    setClock(QTime(23, 59, 45));
    (void)QTest::qWaitFor([&] { return f->picMain->hands()[2] == QPoint(20, 80); }, 30000);
    EXPECT_EQ(f->picMain->hands()[0], QPoint(80, 40));
    EXPECT_EQ(f->picMain->hands()[2], QPoint(20, 80));
}

TEST_F(ClockWindow, WithoutItsDialTheBlackHandsShowOnAPlainFace) {
    const QByteArray notAPicture("BM this is no bitmap");
    for (bool unreadable : {false, true}) {
        SCOPED_TRACE(unreadable ? "an unreadable dial" : "no dial");
        if (unreadable) {
            QDir().mkpath(data(QStringLiteral("DATA/Cdata")));
            testing_support::writeBytes(data(QStringLiteral("DATA/Cdata/back.bmp")), notAPicture);
        }
        setClock(QTime(3, 0, 0));
        TimeForm* f = forms::timeForm();
        const QImage shown = f->picMain->grab().toImage();
        // The hour hand runs to the right, the minute and second hands straight up.
        EXPECT_TRUE(dark(shown.pixel(100, 80)));
        EXPECT_TRUE(dark(shown.pixel(80, 40)));
        // Around the hands the face is light.
        for (QPoint p : {QPoint(100, 100), QPoint(60, 60), QPoint(60, 110), QPoint(110, 50)})
            EXPECT_TRUE(light(shown.pixel(p))) << p.x() << "," << p.y();
        f->unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ClockWindow, TheShippedDialShowsUnderTheHands) {
    shipDial();
    setClock(QTime(3, 0, 0));
    TimeForm* f = forms::timeForm();
    const QImage dial(QStringLiteral(TOVARO_DIAL_FILE));
    ASSERT_FALSE(dial.isNull());
    EXPECT_EQ(f->picMain->dial().toImage().convertToFormat(QImage::Format_RGB32),
              dial.convertToFormat(QImage::Format_RGB32));
    const QImage shown = f->picMain->grab().toImage();
    EXPECT_TRUE(dark(shown.pixel(100, 80)));
    EXPECT_TRUE(dark(shown.pixel(80, 40)));
    // Away from the hands the picture is the dial's.
    EXPECT_EQ(shown.pixel(60, 110) & 0xffffff, dial.pixel(60, 110) & 0xffffff);
    // The dial itself is light under the hands, so they show.
    EXPECT_TRUE(light(dial.pixel(100, 84)));
}

}  // namespace
