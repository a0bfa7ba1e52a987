// The help window: its topic buttons, its pages and the size it remembers.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include "BrowserView.h"
#include "HelpForm.h"
#include "MainForm.h"
#include "client/main/ClientTest.h"
#include "forms/Twips.h"
#include "profile/ProfileFile.h"
#include "support/Bytes.h"
#include "support/CaptionFit.h"

using namespace Qt::StringLiterals;

namespace {

using forms::pxToTwips;
using forms::twipsToPx;
using testing_support::writeBytes;

// The design's outer size, which stands in for a size that is not stored.
constexpr QSize kDesignOuter(10890, 6690);

class HelpWindow : public testing_support::ClientTest {
  protected:
    // A missing key reads as "none", so a size that was not written at closing cannot pass for a
    // number.
    QString iniValue(const char* key) {
        return profile::ProfileFile(data(QStringLiteral("ini.ini")))
            .readText(QStringLiteral("EXEINI"), QString::fromLatin1(key), QStringLiteral("none"));
    }
    static QSize outerTwips(HelpForm* f) { return {f->outerWidthTwips(), f->outerHeightTwips()}; }
    // Only builds the address; the file need not exist for a comparison with what the browser was
    // told to open.
    QUrl page(const char* name) {
        return QUrl::fromLocalFile(at(QStringLiteral("help/") + QString::fromLatin1(name)));
    }
};

TEST_F(HelpWindow, TheMenuAndTheToolbarOpenOneWindowOnTheStartPage) {
    MainForm* main = forms::mainForm();
    main->menuAction(QStringLiteral("mtorisetu"))->trigger();
    ASSERT_TRUE(forms::helpFormExists());
    HelpForm* f = forms::helpForm();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("HELP"));
    EXPECT_TRUE(f->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(f->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(f->palette().color(QPalette::Window), QColor(224, 224, 224));
    EXPECT_EQ(f->WebBrowser1->address(), page("index.htm"));
    EXPECT_TRUE(f->WebBrowser1->offline());

    // Already open: brought up with its page and size as they are.
    f->Command3->click();
    // Page and size are both moved away from what a new window starts with (index.htm, 10890 by
    // 6690 twips), so a toolbar action that reset either of them would show up.
    f->setOuterSizeTwips(9000, 6000);
    QAction* helpKey = nullptr;
    for (QAction* a : main->tbToolBar->actions())
        if (a->objectName() == u"Help") helpKey = a;
    ASSERT_TRUE(helpKey);
    EXPECT_TRUE(helpKey->isEnabled());
    helpKey->trigger();
    EXPECT_EQ(forms::helpForm(), f);
    EXPECT_EQ(f->WebBrowser1->address(), page("index3.htm"));
    EXPECT_EQ(outerTwips(f), QSize(9000, 6000));
}

TEST_F(HelpWindow, EachTopicButtonOpensItsPage) {
    HelpForm* f = forms::helpForm();
    struct Topic {
        QPushButton* button;
        const char16_t* caption;
        int left, width;
        const char* page;
    };
    // Listed from left to right as the buttons stand, which follows neither their names nor the
    // page numbers. Positions are in twips, and neighbours overlap by one pixel: the first ends at
    // 1335 and the second starts at 1320, a difference of 15 twips.
    const Topic topics[] = {
        {f->Command1, u"始めに", 0, 1335, "index.htm"},
        {f->Command2, u"解凍", 1320, 1335, "index2.htm"},
        {f->Command3, u"初期設定", 2640, 1335, "index3.htm"},
        {f->Command4, u"メールを使用", 3960, 1335, "index4.htm"},
        {f->Command7, u"フォルダ操作", 5280, 1335, "index8.htm"},
        {f->Command5, u"画像/Flashの変更", 6600, 1695, "index5.htm"},
        {f->Command6, u"送信あれこれ", 8280, 1335, "index9.htm"},
    };
    for (const Topic& t : topics) {
        SCOPED_TRACE(t.page);
        EXPECT_EQ(t.button->text(), QString::fromUtf16(t.caption));
        EXPECT_EQ(t.button->geometry(),
                  QRect(twipsToPx(t.left), 0, twipsToPx(t.width), twipsToPx(300)));
        // Switched off first, so that the check after the click shows that the click itself turned
        // it on, not an earlier page.
        f->WebBrowser1->setOffline(false);
        t.button->click();
        EXPECT_EQ(f->WebBrowser1->address(), page(t.page));
        EXPECT_TRUE(f->WebBrowser1->offline());
        // The page is our own and ships with the program.
        EXPECT_TRUE(
            QFile::exists(QStringLiteral(TOVARO_HELP_DIR "/") + QString::fromLatin1(t.page)));
    }
}

// Every text a screen reader finds under the accessible, depth first.
QString textUnder(QAccessibleInterface* a, int depth = 0) {
    // The depth limit ends the walk even if the tree is very deep or loops back on itself.
    if (!a || depth > 40) return QString();
    // The blank after each piece keeps neighbouring texts from running together, so a phrase
    // without blanks is found only if a single name or text holds it whole.
    QString text = a->text(QAccessible::Name) + u' ';
    if (QAccessibleTextInterface* t = a->textInterface())
        text += t->text(0, t->characterCount()) + u' ';
    for (int i = 0; i < a->childCount(); ++i) text += textUnder(a->child(i), depth + 1);
    return text;
}

// The page's text is on the accessibility bus, and a topic button's page after it.
TEST_F(HelpWindow, ThePageReadsAloud) {
    QDir().mkpath(at(u"help"_s));
    // Unlike the address checks, this test needs real pages in the program folder: the start page,
    // the one behind Command3 and the stylesheet.
    for (const char* name : {"index.htm", "index3.htm", "help.css"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(TOVARO_HELP_DIR "/") + QString::fromLatin1(name),
                                at(u"help/"_s + QString::fromLatin1(name))));
    // As when a screen reader is running.
    QAccessible::setActive(true);
    HelpForm* f = forms::helpForm();
    f->show();
    QWidget* view = f->WebBrowser1->view();
    ASSERT_NE(view, nullptr) << "the browser module was not loaded";
    // The page loads while events run, so the tree is fetched afresh and searched until the words
    // turn up or 60 seconds pass.
    const auto onTheBus = [&](const QString& words) {
        return QTest::qWaitFor(
            [&] { return textUnder(QAccessible::queryAccessibleInterface(view)).contains(words); },
            60000);
    };
    EXPECT_TRUE(onTheBus(u"一人の利用者が一つのメールアカウントで使うメールソフト"_s))
        << textUnder(QAccessible::queryAccessibleInterface(view)).toStdString();
    f->Command3->click();
    EXPECT_TRUE(onTheBus(u"設定画面が開きます。画面は三つのタブに分かれています。"_s))
        << textUnder(QAccessible::queryAccessibleInterface(view)).toStdString();
    // The setting holds for the whole process, so it is taken back for the tests that follow.
    QAccessible::setActive(false);
}

TEST_F(HelpWindow, EveryButtonCaptionShowsWhole) {
    HelpForm* f = forms::helpForm();
    f->show();
    EXPECT_EQ(testing_support::clippedCaptions(f), QStringList());
}

TEST_F(HelpWindow, AMissingOrZeroSizeGivesTheDesignSize) {
    // NUMBER11 is the width and NUMBER12 the height, in twips. One unusable value discards both: a
    // good width of 9000 beside a height of 15, which is one pixel, still gives 10890 by 6690.
    const QByteArray stored[] = {
        "",  // no file: the first opening
        "[EXEINI]\r\nNUMBER11=0\r\nNUMBER12=0\r\n",
        "[EXEINI]\r\nNUMBER11=9000\r\n",  // one of the two missing
        "[EXEINI]\r\nNUMBER11=-5\r\nNUMBER12=7000\r\n",
        "[EXEINI]\r\nNUMBER11=9000000\r\nNUMBER12=7000\r\n",  // beyond the screen
        "[EXEINI]\r\nNUMBER11=1\r\nNUMBER12=1\r\n",           // no page would show
        "[EXEINI]\r\nNUMBER11=9000\r\nNUMBER12=15\r\n",
    };
    for (const QByteArray& ini : stored) {
        SCOPED_TRACE(ini.toStdString());
        if (!ini.isEmpty()) writeBytes(data(QStringLiteral("ini.ini")), ini);
        HelpForm* f = forms::helpForm();
        f->show();
        EXPECT_EQ(outerTwips(f), kDesignOuter);
        EXPECT_GT(f->width(), 600);
        EXPECT_GT(f->height(), 400);
        f->close();
        // Closing leaves the window's deletion queued; it is carried out here so that the next
        // helpForm() opens a new window and reads the stored size again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(iniValue("NUMBER11"), QString::number(kDesignOuter.width()));
        EXPECT_EQ(iniValue("NUMBER12"), QString::number(kDesignOuter.height()));
    }
}

TEST_F(HelpWindow, TheSizeAtClosingComesBackAtTheNextOpening) {
    HelpForm* f = forms::helpForm();
    f->show();
    // Both are whole pixels, 640 by 360, so the size survives the way through the file without
    // rounding.
    f->setOuterSizeTwips(9600, 5400);
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(iniValue("NUMBER11"), QStringLiteral("9600"));
    EXPECT_EQ(iniValue("NUMBER12"), QStringLiteral("5400"));

    f = forms::helpForm();
    EXPECT_EQ(outerTwips(f), QSize(9600, 5400));
    EXPECT_EQ(f->WebBrowser1->address(), page("index.htm")) << "a new opening starts over";
}

TEST_F(HelpWindow, TheBrowserFollowsTheWindowAboveAHeightOf3500Twips) {
    HelpForm* f = forms::helpForm();
    f->show();
    // Sizes as the user drags them, in whole pixels of 15 twips, frame included.
    const QSize frame = f->frameGeometry().size() - f->size();
    struct Case {
        QSize window;       // outer pixels
        int browserWidth;   // twips
        int browserHeight;  // twips
    };
    // The browser takes 98 percent of the outer width: 600 pixels are 9000 twips, giving 8820. Its
    // height is the outer height less 800 twips, 6000 giving 5200, but only above 3500. The cases
    // share one window and their order counts: at 233 and 100 pixels the height stays at the 2710
    // left by the 234-pixel case.
    const Case cases[] = {
        {{600, 400}, 8820, 5200},  {{600, 234}, 8820, 2710},  // 3510 twips: greater than 3500
        {{540, 233}, 7938, 2710},  // 3495 twips: the height stays, the width follows
        {{700, 100}, 10290, 2710}, {{800, 467}, 11760, 6205},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height());
        // resize() sets the size inside the frame, so the frame is taken off to reach the outer
        // size named in the case.
        f->resize(c.window - frame);
        EXPECT_EQ(f->WebBrowser1->geometry(),
                  QRect(0, twipsToPx(360), twipsToPx(c.browserWidth), twipsToPx(c.browserHeight)));
    }
}

}  // namespace
