// The notice board.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "Msg2Form.h"
#include "client/main/ClientTest.h"
#include "forms/Twips.h"

using forms::pxToTwips;

namespace {

// Counts how often a notice board is shown, over every board of the program.
class BoardShows : public QObject {
  public:
    BoardShows() { qApp->installEventFilter(this); }
    ~BoardShows() override { qApp->removeEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<Msg2Form*>(watched)) ++count;
        // False lets the event carry on to the board, which still has to handle its own showing;
        // true would swallow it.
        return false;
    }
};

class NoticeBoard : public testing_support::ClientTest {
  protected:
    void TearDown() override {
        // An unloaded board stays allocated until its deferred delete is handled. Flushing those
        // deletes here, before the base class tears down, keeps a board from outliving the test
        // that loaded it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClientTest::TearDown();
    }

    // What the board looked like at one moment.
    struct Seen {
        bool exists = false;
        bool visible = false;
        QString text;
    };
    static Seen look() {
        Seen s;
        // Existence is asked first because msg2Form() loads and shows a board when there is none,
        // so a bare look would create the very thing it checks for. Without a board the other two
        // fields keep their defaults, false and an empty text.
        s.exists = forms::msg2FormExists();
        if (s.exists) {
            s.visible = forms::msg2Form()->isVisible();
            s.text = forms::msg2Form()->Text1->text();
        }
        return s;
    }
};

TEST_F(NoticeBoard, LoadingPutsTheBoardOnTopAndShowsIt) {
    EXPECT_FALSE(forms::msg2FormExists());
    Msg2Form* f = forms::msg2Form();
    EXPECT_TRUE(f->isVisible()) << "the load shows the board";
    EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("お知らせボード"));
    // At 15 twips to the pixel (96 dpi), 4575 twips are 305 px and 285 are 19 px; the text box's
    // 270 are 18 px, one less than the board.
    EXPECT_EQ(pxToTwips(f->width()), 4575);
    EXPECT_EQ(pxToTwips(f->height()), 285);

    EXPECT_EQ(f->Text1->text(), QStringLiteral("新着メールはありませんでした。"));
    EXPECT_EQ(f->Text1->geometry(), QRect(0, 0, forms::twipsToPx(4575), forms::twipsToPx(270)));
    EXPECT_EQ(f->Text1->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(f->Text1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(f->Text1->isVisible());

    // Centred on the screen (give or take the frame the platform adds once shown).
    const QRect screen = f->screen()->availableGeometry();
    EXPECT_LE(std::abs(f->geometry().center().x() - screen.center().x()), 4);
    EXPECT_LE(std::abs(f->geometry().center().y() - screen.center().y()), 4);
}

TEST_F(NoticeBoard, ANoticeShowsItsTextForTheHoldAndThenTheBoardIsGone) {
    const QString texts[] = {QStringLiteral("送信が完了しました。"),
                             QStringLiteral("新着メールはありませんでした。"),
                             QStringLiteral("<b>太字</b> & 2 < 3")};  // shown as it is
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // The hold serves events: a call queued now runs inside it, whatever the load.
        // How long the hold lasts is the wait's own promise, kept by DelayMs.
        Seen during;
        // The timer cannot fire before showNotice runs its event loop, so the look happens with
        // the notice up. Capturing by reference works because showNotice returns while the local
        // is still in scope.
        QTimer::singleShot(0, [&] { during = look(); });
        showNotice(text, 150);

        EXPECT_TRUE(during.exists);
        EXPECT_TRUE(during.visible);
        EXPECT_EQ(during.text, text);
        EXPECT_FALSE(forms::msg2FormExists()) << "unloaded at the end of the hold";
        // Clears the unloaded board away before the next text, so that each round starts without
        // leftovers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(NoticeBoard, EachNoticeLoadsAFreshBoard) {
    // A QPointer turns null when its object is destroyed, which lets the test tell a board that is
    // unloaded but still allocated from one that is really gone.
    QPointer<Msg2Form> first;
    QTimer::singleShot(0, [&] { first = forms::msg2Form(); });
    showNotice(QStringLiteral("送信が完了しました。"), 40);
    ASSERT_FALSE(first.isNull()) << "the board existed during the hold";
    EXPECT_TRUE(first->isUnloaded());
    EXPECT_FALSE(first->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    Seen during;
    QTimer::singleShot(0, [&] { during = look(); });
    showNotice(QStringLiteral("新着メールはありませんでした。"), 40);
    EXPECT_TRUE(during.visible);
    EXPECT_EQ(during.text, QStringLiteral("新着メールはありませんでした。"));
}

// The holds nest: the 200 ms one runs the queued call, which starts a 30 ms hold on the same
// board. When the inner hold ends it unloads the board, and control returns to the outer hold with
// about 170 ms left and nothing on screen. The outer hold must then finish without loading another
// board, which would raise the show count to 2.
TEST_F(NoticeBoard, ANoticeDuringAnotherSharesTheBoardAndTheFirstHoldToEndTakesIt) {
    Seen inner, afterInner;
    // Each call queued runs inside the hold that is going on when it is queued.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { inner = look(); });
        showNotice(QStringLiteral("送信が完了しました。"), 30);
        afterInner = look();
    });
    BoardShows shows;
    showNotice(QStringLiteral("新着メールはありませんでした。"), 200);
    EXPECT_EQ(shows.count, 1) << "one board, shown once";

    EXPECT_TRUE(inner.visible);
    EXPECT_EQ(inner.text, QStringLiteral("送信が完了しました。")) << "written into the same board";
    EXPECT_FALSE(afterInner.exists) << "the shorter hold ended first and took the board";
    EXPECT_FALSE(forms::msg2FormExists());
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(NoticeBoard, ALongNoticeIsShownWholeAndHeldLongerThanAShortOne) {
    const QString longText = QStringLiteral(
        "保存したパスワードを読み取れないため、ログインできませんでした。"
        "設定画面でパスワードを入れ直してください。");
    Seen during;
    int boardWidth = 0, boxWidth = 0, textWidth = 0;
    // The widths have to be measured inside the hold, since msg2Form() called afterwards would
    // load a new board without this text.
    QTimer::singleShot(0, [&] {
        during = look();
        Msg2Form* f = forms::msg2Form();
        boardWidth = f->width();
        boxWidth = f->Text1->width();
        textWidth = QFontMetrics(f->Text1->font()).horizontalAdvance(longText);
    });
    showNotice(longText, 60);
    EXPECT_TRUE(during.visible);
    EXPECT_EQ(during.text, longText);
    EXPECT_GT(boxWidth, textWidth) << "the whole line fits in the box";
    EXPECT_EQ(boxWidth, boardWidth);
    // The second argument is the base hold: a short text gets exactly that, 1000 ms here, and a
    // long one gets more.
    EXPECT_GT(noticeHoldMs(longText, 1000),
              noticeHoldMs(QStringLiteral("送信が完了しました。"), 1000));
    EXPECT_EQ(noticeHoldMs(QStringLiteral("新着メールはありませんでした。"), 1000), 1000);
}

TEST_F(NoticeBoard, ABoardClosedByTheUserDuringTheHoldEndsTheNoticeQuietly) {
    Seen after;
    QTimer::singleShot(0, [&] {
        forms::msg2Form()->close();
        // Queued after the close, yet still served by the same 100 ms hold, so it sees the state
        // the close left behind while showNotice is waiting.
        QTimer::singleShot(0, [&] { after = look(); });
    });
    BoardShows shows;
    showNotice(QStringLiteral("送信が完了しました。"), 100);
    EXPECT_FALSE(after.exists);
    EXPECT_EQ(shows.count, 1) << "the end of the hold does not bring a board back";
    EXPECT_FALSE(forms::msg2FormExists());
}

}  // namespace
