// The new-mail page's and the VIP page's choice windows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <optional>

#include "FlashForm.h"
#include "StayForm.h"
#include "VipFlashForm.h"
#include "client/main/PageChoiceTesting.h"
#include "forms/Twips.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"
#include "support/ScriptedServices.h"

using forms::pxToTwips;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

// Converts each number on its own. A design value comes back unchanged only if it is a whole
// number of pixels: at 15 twips to the pixel, 3975 becomes 265 and returns as 3975.
QRect twipsOf(const QRect& px) {
    return {pxToTwips(px.x()), pxToTwips(px.y()), pxToTwips(px.width()), pxToTwips(px.height())};
}
// A design rectangle in twips as the screen shows it.
QRect pxOf(int left, int top, int width, int height) {
    // Here the design value is rounded instead, so it can be compared with a real geometry even
    // when it falls between pixels: at 15 twips to the pixel, a top of 820 is 54 2/3 pixels and
    // could not survive the way back through twipsOf.
    return {forms::twipsToPx(left), forms::twipsToPx(top), forms::twipsToPx(width),
            forms::twipsToPx(height)};
}

// The windows are reached through accessors that create one on first use and hand out the same one
// until it is unloaded. A test that wants a file read again must therefore unload or close the
// window first.
class FlashWindows : public testing_support::ProgramFolderTest {
  protected:
    void TearDown() override {
        // Asking for existence first matters: the accessor alone would create a window just to
        // unload it. Some tests end with a window open and leave it to this step.
        if (forms::flashFormExists()) forms::flashForm()->unloadForm();
        if (forms::vipFlashFormExists()) forms::vipFlashForm()->unloadForm();
        if (forms::stayFormExists()) forms::stayForm()->unloadForm();
        // Objects handed to deleteLater wait for an event loop, and none runs between tests.
        // Delivering these events here destroys them before the program folder is torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramFolderTest::TearDown();
    }

    QString flashIni() const { return data(QStringLiteral("Flash.ini")); }
    QString vipIni() const { return data(QStringLiteral("DATA/VIP/Vip.ini")); }

    // Gives 0 when no option is ticked, which is what the tables below expect for a missing or
    // unknown page.
    static int tickedPage(const PageChoiceForm* f) { return testing_support::tickedPage(f); }

    // Shows the window and clicks an option button as the user does.
    static void clickOption(PageChoiceForm* f, int page) {
        f->show();
        // A fatal assertion needs a function returning void, and it leaves only this helper: the
        // calling test goes on with its next line.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        QRadioButton* b = f->option(page);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }

    // Collects the messages the windows raise, so tests can count and read them. As a member of
    // the fixture it outlives TearDown, and is still in place while the windows unload.
    testing_support::ScopedScriptedServices services;
};

TEST_F(FlashWindows, CaptionsSizesAndTheCommonControls) {
    struct Case {
        // A function rather than a pointer, so each window is created only when its turn in the
        // loop comes and can be seen in its first, hidden state.
        std::function<PageChoiceForm*()> open;
        QString caption;
        int width, height;
    };
    const Case cases[] = {
        {[] { return forms::flashForm(); }, QStringLiteral("イベントの選択"), 4230, 840},
        {[] { return forms::vipFlashForm(); }, QStringLiteral("VIP用フラッシュ画像の選択"), 4155,
         1995},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        PageChoiceForm* f = c.open();
        EXPECT_FALSE(f->isVisible()) << "created hidden";
        EXPECT_EQ(f->windowTitle(), c.caption);
        EXPECT_EQ(pxToTwips(f->width()), c.width);
        EXPECT_EQ(pxToTwips(f->height()), c.height);
        // Equal smallest and largest sizes mean the user cannot resize the window.
        EXPECT_EQ(f->minimumSize(), f->maximumSize());
        EXPECT_FALSE(f->windowFlags() & Qt::WindowMaximizeButtonHint);
        // Both windows share this frame. It ends at 120 + 3975 = 4095 twips, inside even the
        // narrower window's 4155.
        EXPECT_EQ(twipsOf(f->Frame1->geometry()), QRect(120, 0, 3975, 735));
        EXPECT_TRUE(f->rect().contains(f->Frame1->geometry()));

        f->show();
        // Checked after show(), because before it every child counts as invisible. Now only a
        // child that is itself hidden does.
        EXPECT_FALSE(f->Text1->isVisible());
        // Text1 also lies at or below the window's lower edge, so it would stay out of sight even
        // if it were made visible.
        EXPECT_GE(f->Text1->y(), f->height());
        ASSERT_TRUE(f->close());
    }
    EXPECT_FALSE(forms::flashFormExists());
    EXPECT_FALSE(forms::vipFlashFormExists());
}

TEST_F(FlashWindows, TheVipWindowHoldsItsSwitchAndTheNoteBesideIt) {
    VipFlashForm* f = forms::vipFlashForm();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));

    EXPECT_EQ(f->Check1->geometry(), pxOf(120, 820, 255, 255));
    EXPECT_TRUE(f->Check1->text().isEmpty()) << "only the box shows";
    // A geometry is relative to the parent, so the rectangle above is a place in the window itself
    // only because the window is the parent.
    EXPECT_EQ(f->Check1->parentWidget(), f);
    // Nothing lies over the box: a click on it reaches it.
    EXPECT_EQ(f->childAt(f->Check1->geometry().center()), f->Check1);

    EXPECT_EQ(f->Label2->geometry(), pxOf(360, 840, 3735, 1215));
    // The VIP window's own Label2 hides the inherited member of the same name. The base's label
    // needs the qualified name, as in the next check.
    EXPECT_NE(f->Label2, f->PageChoiceForm::Label2) << "the number label 2 is another label";
    EXPECT_EQ(f->PageChoiceForm::Label2->text(), QStringLiteral("2"));
    EXPECT_EQ(
        f->Label2->text(),
        QStringLiteral("チェックを行うと、設定が有効となります。通常メールと、VIPメールが同時受信"
                       "された場合、ここで選択された画像が表示されます。") +
            u'\n' +
            QStringLiteral("チェックを行わないと、VIPメールがあっても通常メール用のフラッシュ画"
                           "像が表示されます。"));
    // As plain text, the '\n' in the note stays a line break and nothing in it is taken for
    // markup.
    EXPECT_EQ(f->Label2->textFormat(), Qt::PlainText);
    EXPECT_EQ(f->Label2->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // The whole note shows: wrapped to the label's width, it ends inside the window.
    EXPECT_TRUE(f->Label2->wordWrap());
    // The label's rectangle cannot answer this: it ends at 840 + 1215 = 2055 twips, below the
    // window's 1995. What counts is the height the wrapped text really takes.
    const int noteHeight = f->Label2->heightForWidth(f->Label2->width());
    EXPECT_LE(f->Label2->y() + noteHeight, f->height());

    // The user ticks and unticks the box.
    QTest::mouseClick(f->Check1, Qt::LeftButton, {}, f->Check1->rect().center());
    EXPECT_TRUE(f->Check1->isChecked());
    QTest::mouseClick(f->Check1, Qt::LeftButton, {}, f->Check1->rect().center());
    EXPECT_FALSE(f->Check1->isChecked());
}

TEST_F(FlashWindows, TheNewMailChoiceComesFromFlashIniAlone) {
    struct Case {
        std::optional<QByteArray> stored;  // Flash.ini's NAME; nothing: no file
        QString text1;
        int ticked;
    };
    // Text1 keeps the stored value as it is, while an option is ticked only for a page that
    // exists: "7" stays in Text1 but ticks nothing. A missing file and an empty NAME both give the
    // marker GetPPSErr.
    const Case cases[] = {
        {"4", QStringLiteral("4"), 4},
        {"1", QStringLiteral("1"), 1},
        {std::nullopt, QStringLiteral("GetPPSErr"), 0},
        {"", QStringLiteral("GetPPSErr"), 0},
        {"GetPPSErr", QStringLiteral("GetPPSErr"), 0},
        {"7", QStringLiteral("7"), 0},
    };
    // The standby page's file and the VIP file hold other pages: neither is read.
    writeBytes(data(QStringLiteral("Stay.ini")), "[EXEINI]\r\nNAME=3\r\n");
    writeBytes(vipIni(), "[EXEINI]\r\nNAME=5\r\nNAME2=1\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text1.toStdString());
        // Removed in each round, so that the row without a value really runs without a file and
        // not with the one from the row before.
        QFile::remove(flashIni());
        if (c.stored) writeBytes(flashIni(), "[EXEINI]\r\nNAME=" + *c.stored + "\r\n");
        FlashForm* f = forms::flashForm();
        EXPECT_EQ(f->Text1->text(), c.text1);
        EXPECT_EQ(tickedPage(f), c.ticked);
        // Without unloading, the accessor would return the same window in the next round, still
        // holding this row's values.
        ASSERT_TRUE(f->unloadForm());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The other two files must also be unchanged byte for byte after all the windows have been
    // opened and unloaded.
    EXPECT_EQ(readBytes(data(QStringLiteral("Stay.ini"))), QByteArray("[EXEINI]\r\nNAME=3\r\n"));
    EXPECT_EQ(readBytes(vipIni()), QByteArray("[EXEINI]\r\nNAME=5\r\nNAME2=1\r\n"));
}

TEST_F(FlashWindows, TheVipChoiceAndSwitchComeFromVipIni) {
    struct Case {
        std::optional<QByteArray> file;  // Vip.ini's lines after [EXEINI]; nothing: no file
        QString text1;
        int ticked;
        bool check1;
    };
    // The switch is on only if the whole of NAME2 reads as the number 1: "01" and " 1 " tick the
    // box, "1abc", "2" and "-1" do not. Page and switch are read independently, so NAME2=1 without
    // NAME ticks the box while no page is ticked.
    const Case cases[] = {
        {"NAME=3\r\nNAME2=1\r\n", QStringLiteral("3"), 3, true},
        {"NAME=5\r\nNAME2=0\r\n", QStringLiteral("5"), 5, false},
        {"NAME=1\r\nNAME2=GetPPSErr\r\n", QStringLiteral("1"), 1, false},
        {"NAME=2\r\nNAME2=\r\n", QStringLiteral("2"), 2, false},
        {"NAME=2\r\nNAME2=abc\r\n", QStringLiteral("2"), 2, false},
        {"NAME=2\r\nNAME2=1abc\r\n", QStringLiteral("2"), 2, false},
        {"NAME=2\r\nNAME2=2\r\n", QStringLiteral("2"), 2, false},
        {"NAME=2\r\nNAME2=-1\r\n", QStringLiteral("2"), 2, false},
        // Read as a number, these are 1.
        {"NAME=2\r\nNAME2=01\r\n", QStringLiteral("2"), 2, true},
        {"NAME=2\r\nNAME2= 1 \r\n", QStringLiteral("2"), 2, true},
        {"NAME=4\r\n", QStringLiteral("4"), 4, false},          // no NAME2
        {"NAME2=1\r\n", QStringLiteral("GetPPSErr"), 0, true},  // no NAME
        {std::nullopt, QStringLiteral("GetPPSErr"), 0, false},
    };
    // The new-mail page's file holds another page: it is not read.
    writeBytes(flashIni(), "[EXEINI]\r\nNAME=4\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.value_or("(no file)").toStdString());
        QFile::remove(vipIni());
        if (c.file) writeBytes(vipIni(), "[EXEINI]\r\n" + *c.file);
        VipFlashForm* f = forms::vipFlashForm();
        EXPECT_EQ(f->Text1->text(), c.text1);
        EXPECT_EQ(tickedPage(f), c.ticked);
        EXPECT_EQ(f->Check1->isChecked(), c.check1);
        ASSERT_TRUE(f->unloadForm());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(FlashWindows, ClosingStoresTheClickedPage) {
    writeBytes(flashIni(), "[EXEINI]\r\nNAME=4\r\n");
    FlashForm* f = forms::flashForm();
    clickOption(f, 2);
    // The click reaches Text1 at once, before anything is stored. The file changes from 4 to 2
    // when the window closes.
    EXPECT_EQ(f->Text1->text(), QStringLiteral("2"));
    EXPECT_EQ(tickedPage(f), 2);
    ASSERT_TRUE(f->close());
    EXPECT_FALSE(forms::flashFormExists());
    EXPECT_EQ(readBytes(flashIni()), QByteArray("[EXEINI]\r\nNAME=2\r\n"));
    EXPECT_TRUE(services->messages.empty());

    // The next use reads the file anew.
    EXPECT_EQ(forms::flashForm()->Text1->text(), QStringLiteral("2"));
}

TEST_F(FlashWindows, ClosingTheVipWindowStoresThePageAndThenTheSwitch) {
    struct Case {
        std::optional<QByteArray> before;  // Vip.ini before; nothing: no file
        std::optional<int> click;          // the option the user clicks, if any
        bool tick;                         // Check1 when the window closes
        QByteArray after;
    };
    // With no file and no click, the marker itself is written as NAME. NAME2 is written from the
    // box, not from the old text: "abc" reads as unticked, so closing turns it into 0.
    const Case cases[] = {
        {std::nullopt, 2, true, "[EXEINI]\r\nNAME=2\r\nNAME2=1\r\n"},
        {std::nullopt, 2, false, "[EXEINI]\r\nNAME=2\r\nNAME2=0\r\n"},
        {"[EXEINI]\r\nNAME=5\r\nNAME2=1\r\n", 2, false, "[EXEINI]\r\nNAME=2\r\nNAME2=0\r\n"},
        {"[EXEINI]\r\nNAME=5\r\nNAME2=0\r\n", 2, true, "[EXEINI]\r\nNAME=2\r\nNAME2=1\r\n"},
        // Unchanged, what was read goes back, the marker and the switch's own reading
        // included.
        {std::nullopt, std::nullopt, false, "[EXEINI]\r\nNAME=GetPPSErr\r\nNAME2=0\r\n"},
        {"[EXEINI]\r\nNAME=3\r\nNAME2=abc\r\n", std::nullopt, false,
         "[EXEINI]\r\nNAME=3\r\nNAME2=0\r\n"},
        {"[EXEINI]\r\nNAME=3\r\nNAME2=1\r\n", std::nullopt, true,
         "[EXEINI]\r\nNAME=3\r\nNAME2=1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after.toStdString());
        QFile::remove(vipIni());
        if (c.before) writeBytes(vipIni(), *c.before);
        VipFlashForm* f = forms::vipFlashForm();
        if (c.click)
            clickOption(f, *c.click);
        else
            f->show();
        // Set directly, after the page is chosen, so each row fixes the final state of the box
        // whatever was read from the file.
        f->Check1->setChecked(c.tick);
        ASSERT_TRUE(f->close());
        EXPECT_FALSE(forms::vipFlashFormExists());
        // Comparing the whole file also checks the order: in a file made from nothing, NAME comes
        // before NAME2.
        EXPECT_EQ(readBytes(vipIni()), c.after);
        // The closed window already counts as gone. This also destroys what was left to
        // deleteLater before the next row creates its own window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(FlashWindows, AMissingVipFolderIsReportedOnceAndTheWindowStillCloses) {
    ASSERT_TRUE(QDir(data(QStringLiteral("DATA/VIP"))).removeRecursively());
    VipFlashForm* f = forms::vipFlashForm();
    EXPECT_EQ(f->Text1->text(), QStringLiteral("GetPPSErr"));
    EXPECT_FALSE(f->Check1->isChecked());
    clickOption(f, 2);
    f->Check1->setChecked(true);
    // Closing succeeds although neither value can be stored: a failed write does not hold the
    // window open.
    ASSERT_TRUE(f->close());

    EXPECT_FALSE(forms::vipFlashFormExists());
    // Closing has two values to store, the page and the switch, but the user gets a single message
    // for both.
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_TRUE(services->messages.front().text.contains(QStringLiteral("Vip.ini")));
    EXPECT_EQ(services->messages.front().icon, platform::MsgIcon::Exclamation);
    EXPECT_FALSE(QDir(data(QStringLiteral("DATA/VIP"))).exists()) << "no folder is made";

    // The next use starts from nothing again.
    EXPECT_EQ(forms::vipFlashForm()->Text1->text(), QStringLiteral("GetPPSErr"));
}

}  // namespace
