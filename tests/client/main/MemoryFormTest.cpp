/*
 * Drives the memory settings window through the two profile files it reads and writes. Tests that
 * need stored values write ini.ini and Sivraker.ini first and only then call forms::memoryForm(),
 * because the window takes its values when that accessor makes it. Check1 to Check3 are held in
 * ini.ini as NUMBER32 to NUMBER34, Check4 and the bar in Sivraker.ini as DlgVisble and
 * ClearMemory. Closing the window stores everything, so the tests then compare the bytes of the
 * files and the messages that the scripted services recorded.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <optional>

#include "MemoryForm.h"
#include "forms/Twips.h"
#include "support/Bytes.h"
#include "support/CaptionFit.h"
#include "support/ProgramFolderTest.h"
#include "support/ScriptedServices.h"

using forms::pxToTwips;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

class MemoryWindow : public testing_support::ProgramFolderTest {
  protected:
    // Existence is asked first because memoryForm() would make a window just to unload it. The
    // window goes before the base class tears down the folder, and pending deferred deletions are
    // carried out here, as no event loop runs between tests to do it.
    void TearDown() override {
        if (forms::memoryFormExists()) forms::memoryForm()->unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramFolderTest::TearDown();
    }

    QString iniPath() const { return data(QStringLiteral("ini.ini")); }
    QString sivrakerPath() const { return data(QStringLiteral("DATA/Fdata/Sivraker.ini")); }

    // Opens the window and closes it by its close box, as the user does.
    static void closeByUser(MemoryForm* f) {
        f->show();
        // A failed ASSERT leaves only this helper, not the test that called it. True from close()
        // means that the window accepted its close event.
        ASSERT_TRUE(f->close());
        // Holds at once, without any events being run, so the next memoryForm() makes a new window
        // that reads the files again.
        EXPECT_FALSE(forms::memoryFormExists());
    }

    // Ticks or unticks a check box by a click on its box.
    static void clickBox(QCheckBox* box) {
        // A check box reacts only over its box and caption, so the middle of a wide one may be
        // dead space. Six pixels from the left edge, at half height, lands on the box itself.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    testing_support::ScopedScriptedServices services;
};

TEST_F(MemoryWindow, CaptionSizeAndControlsAreAsDesigned) {
    MemoryForm* f = forms::memoryForm();
    EXPECT_FALSE(f->isVisible()) << "the accessor gives the window hidden";
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Memory"));
    // Sizes are compared in twips, at 15 to the pixel: 4905 by 4005 is a window of 327 by 267
    // pixels.
    EXPECT_EQ(pxToTwips(f->width()), 4905);
    EXPECT_EQ(pxToTwips(f->height()), 4005);
    EXPECT_EQ(f->minimumSize(), f->maximumSize()) << "the user cannot resize it";
    EXPECT_FALSE(f->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f->windowFlags() & Qt::WindowMaximizeButtonHint);

    EXPECT_EQ(f->Frame1->title(), QStringLiteral("メモリの掃除"));
    EXPECT_EQ(f->Check1->text(), QStringLiteral("起動時にメモリを掃除する"));
    EXPECT_EQ(f->Check2->text(), QStringLiteral("新着メールチェック時にメモリを掃除する"));
    EXPECT_EQ(f->Check2->parentWidget(), f->Frame2);
    EXPECT_EQ(f->Label1->text(), QStringLiteral("（推奨）"));
    EXPECT_EQ(f->Label1->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(f->Check3->text(), QStringLiteral("空きメモリが１．０ＭＢ以下で自動的に掃除する。"));
    EXPECT_EQ(f->Label2->text(),
              QStringLiteral("これより以下は、分からない方は設定せずにご使用下さい"));
    EXPECT_EQ(f->Check4->text(), QStringLiteral("メモリ掃除の進捗状態を表示する"));
    EXPECT_EQ(f->Label3->text(), QStringLiteral("メモリ最適化割合"));

    const QRect bar = f->HScroll1->geometry();
    EXPECT_EQ(pxToTwips(bar.x()), 120);
    EXPECT_EQ(pxToTwips(bar.y()), 3600);
    EXPECT_EQ(pxToTwips(bar.width()), 4335);
    EXPECT_EQ(f->HScroll1->orientation(), Qt::Horizontal);
    EXPECT_EQ(f->HScroll1->minimum(), 0);
    EXPECT_EQ(f->HScroll1->maximum(), 100);
    EXPECT_TRUE(f->Text1->isReadOnly());
    EXPECT_TRUE(f->Text1->alignment() & Qt::AlignRight);

    // Every control lies inside what holds it, and the listed order runs top to bottom.
    for (QWidget* w : f->findChildren<QWidget*>()) {
        // findChildren() goes down through all levels and so also returns the inner widgets of
        // Qt's own controls. Only what the window or one of its two frames holds directly is
        // checked.
        if (w->parentWidget() != f && w->parentWidget() != f->Frame1 &&
            w->parentWidget() != f->Frame2)
            continue;  // the parts of a composite control
        // geometry() is in the parent's coordinates and rect() starts at 0,0, so the two can be
        // compared without mapping.
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()))
            << w->metaObject()->className() << " at " << w->geometry().x() << ","
            << w->geometry().y();
    }
    const QWidget* order[] = {f->Check1, f->Check2, f->Check3,  f->Label2,
                              f->Check4, f->Label3, f->HScroll1};
    for (size_t i = 1; i < std::size(order); ++i) {
        // The controls have different parents, and y() alone would count from each one's own
        // frame, so both positions are mapped to the window. The comparison is strict: two listed
        // controls in one row fail.
        EXPECT_LT(order[i - 1]->mapTo(f, QPoint(0, 0)).y(), order[i]->mapTo(f, QPoint(0, 0)).y())
            << "control " << i;
    }
    // Every caption shows whole, in the window's fixed size, and none lies under another
    // control.
    EXPECT_EQ(testing_support::clippedCaptions(f), QStringList());
    EXPECT_EQ(testing_support::coveredCaptions(f), QStringList());
}

TEST_F(MemoryWindow, AMissingSivrakerIniGivesDefaultsAndClosingCreatesIt) {
    MemoryForm* f = forms::memoryForm();
    EXPECT_FALSE(f->Check1->isChecked());
    EXPECT_FALSE(f->Check4->isChecked());
    EXPECT_EQ(f->HScroll1->value(), 0);
    EXPECT_EQ(f->Text1->text(), QStringLiteral("0"));

    closeByUser(f);
    // The two files store "off" differently: Check4 is written here as 0, while the boxes in
    // ini.ini become empty values.
    EXPECT_EQ(readBytes(sivrakerPath()),
              QByteArray("[Setting]\r\nDlgVisble=0\r\nClearMemory=0\r\n"));
    EXPECT_EQ(readBytes(iniPath()),
              QByteArray("[EXEINI]\r\nNUMBER32=\r\nNUMBER33=\r\nNUMBER34=\r\n"))
        << "an unticked box is stored as an empty value";
    EXPECT_TRUE(services->messages.empty());
}

// The stored text is taken as a whole number and not compared as a string: "01" ticks the box,
// "1.0" does not. Text that is no whole number, an empty value and a missing key all leave it
// unticked.
TEST_F(MemoryWindow, OnlyAStoredOneTicksABox) {
    struct Case {
        std::optional<QByteArray> stored;  // nothing: the keys are missing
        bool ticked;
    };
    const Case cases[] = {
        {"1", true}, {"01", true},     {"0", false},   {"2", false},
        {"", false}, {"1e308", false}, {"1.0", false}, {std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored->toStdString() : std::string("missing"));
        QByteArray ini = "[EXEINI]\r\n";
        QByteArray sivraker = "[Setting]\r\n";
        // Without a stored value only the section headers are written, which keeps a missing key
        // apart from the case of a key with an empty value.
        if (c.stored) {
            for (const char* key : {"NUMBER32", "NUMBER33", "NUMBER34"})
                ini += QByteArray(key) + '=' + *c.stored + "\r\n";
            sivraker += "DlgVisble=" + *c.stored + "\r\n";
        }
        writeBytes(iniPath(), ini);
        writeBytes(sivrakerPath(), sivraker);

        // The same value stands behind all four boxes, so each round covers the reading of both
        // files.
        MemoryForm* f = forms::memoryForm();
        EXPECT_EQ(f->Check1->isChecked(), c.ticked);
        EXPECT_EQ(f->Check2->isChecked(), c.ticked);
        EXPECT_EQ(f->Check3->isChecked(), c.ticked);
        EXPECT_EQ(f->Check4->isChecked(), c.ticked);
        // The window has to go before the next round, or memoryForm() would hand back this one
        // with the old ticks.
        ASSERT_TRUE(f->unloadForm());
    }
}

// What is saved back is the bar's value, not the text that was read. A stored 150 is held at 100
// and -5 at 0, and closing the untouched window replaces the stored number with the limit.
TEST_F(MemoryWindow, TheBarShowsTheStoredShareWithinItsRange) {
    struct Case {
        std::optional<QByteArray> stored;
        int value;
        QByteArray savedBack;  // ClearMemory after closing untouched
    };
    const Case cases[] = {
        {"50", 50, "50"}, {"100", 100, "100"}, {"150", 100, "100"},
        {"-5", 0, "0"},   {"", 0, "0"},        {std::nullopt, 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored->toStdString() : std::string("missing"));
        writeBytes(sivrakerPath(), c.stored ? "[Setting]\r\nClearMemory=" + *c.stored + "\r\n"
                                            : QByteArray("[Setting]\r\n"));
        MemoryForm* f = forms::memoryForm();
        EXPECT_EQ(f->HScroll1->value(), c.value);
        EXPECT_EQ(f->Text1->text(), QString::number(c.value));
        closeByUser(f);
        // The line breaks on both sides make this match the whole line: without the last one, an
        // expected 10 would also be found in 100.
        EXPECT_TRUE(readBytes(sivrakerPath()).contains("\r\nClearMemory=" + c.savedBack + "\r\n"))
            << readBytes(sivrakerPath()).toStdString();
    }
}

TEST_F(MemoryWindow, TheUsersChangesAreStoredOnClosing) {
    // NUMBER16 does not belong to this window. It is there to show that saving replaces single
    // keys and leaves the rest of the section as it was.
    writeBytes(iniPath(), "[EXEINI]\r\nNUMBER16=5\r\nNUMBER32=1\r\nNUMBER33=1\r\nNUMBER34=0\r\n");
    writeBytes(sivrakerPath(), "[Setting]\r\nDlgVisble=1\r\nClearMemory=20\r\n");
    MemoryForm* f = forms::memoryForm();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));

    clickBox(f->Check1);  // off
    clickBox(f->Check3);  // on
    clickBox(f->Check4);  // off
    EXPECT_FALSE(f->Check1->isChecked());
    EXPECT_TRUE(f->Check3->isChecked());
    EXPECT_FALSE(f->Check4->isChecked());

    // The value runs from 73 to 74 by the click on the arrow, then to 75, 76 and back to 75 by the
    // three keys. That 75 is the ClearMemory expected in the file at the end.
    f->HScroll1->setValue(73);
    EXPECT_EQ(f->Text1->text(), QStringLiteral("73"));
    // A click on the bar's right arrow moves it one step.
    QTest::mouseClick(f->HScroll1, Qt::LeftButton, {},
                      QPoint(f->HScroll1->width() - 3, f->HScroll1->height() / 2));
    EXPECT_EQ(f->Text1->text(), QStringLiteral("74"));
    // From the keyboard: Tab from the value box to the bar, then the arrow keys, the right
    // one larger as the bar shows it.
    f->activateWindow();
    // Keyboard focus exists only in the active window. Without this wait focusWidget() could still
    // be null after the Tab key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->Text1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f->Text1, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), f->HScroll1);
    QTest::keyClick(f->HScroll1, Qt::Key_Right);
    QTest::keyClick(f->HScroll1, Qt::Key_Right);
    QTest::keyClick(f->HScroll1, Qt::Key_Left);
    EXPECT_EQ(f->Text1->text(), QStringLiteral("75"));

    closeByUser(f);
    // Check1 was unticked, so NUMBER32 is emptied; Check2 was left alone and NUMBER33 keeps its 1;
    // Check3 was ticked and turns the 0 of NUMBER34 into 1.
    EXPECT_EQ(readBytes(iniPath()),
              QByteArray("[EXEINI]\r\nNUMBER16=5\r\nNUMBER32=\r\nNUMBER33=1\r\nNUMBER34=1\r\n"));
    EXPECT_EQ(readBytes(sivrakerPath()),
              QByteArray("[Setting]\r\nDlgVisble=0\r\nClearMemory=75\r\n"));
}

TEST_F(MemoryWindow, AFailedSaveIsReportedOnceAndTheWindowStillCloses) {
    // With its folder gone Sivraker.ini cannot be written, so both of its keys fail, while ini.ini
    // lies elsewhere and can still be saved.
    ASSERT_TRUE(QDir(data(QStringLiteral("DATA/Fdata"))).removeRecursively());
    MemoryForm* f = forms::memoryForm();
    f->Check1->setChecked(true);
    closeByUser(f);

    ASSERT_EQ(services->messages.size(), 1u) << "one message, not one per key";
    const testing_support::RecordedMessage& m = services->messages.front();
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("メモリの設定を保存できませんでした。")))
        << m.text.toStdString();
    EXPECT_TRUE(m.text.contains(QStringLiteral("Sivraker.ini")));
    EXPECT_EQ(m.icon, platform::MsgIcon::Exclamation);
    EXPECT_FALSE(m.question);
    EXPECT_FALSE(QDir(data(QStringLiteral("DATA/Fdata"))).exists()) << "no folder is created";
    EXPECT_EQ(readBytes(iniPath()),
              QByteArray("[EXEINI]\r\nNUMBER32=1\r\nNUMBER33=\r\nNUMBER34=\r\n"))
        << "what could be saved is saved";
}

}  // namespace
