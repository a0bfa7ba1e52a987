/*
 * Tests the page-choice window through StayForm, whose choice is the NAME value in Stay.ini. The
 * stored text goes into the hidden Text1, and an option button is ticked only if that text is
 * exactly a page from 1 to 5. Ticking a button writes its number to Text1, and closing the window
 * stores Text1 again. The file is read when forms::stayForm() makes the window, so the tests write
 * it beforehand and close the window before they expect it to be read anew.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <optional>

#include "StayForm.h"
#include "client/main/PageChoiceTesting.h"
#include "forms/Twips.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"
#include "support/ScriptedServices.h"
#include "text/Cp932.h"

using forms::pxToTwips;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

class StayWindow : public testing_support::ProgramFolderTest {
  protected:
    // The window is unloaded while the program folder still exists, and its deferred deletion is
    // carried out before the next test starts. Asking stayFormExists() first avoids making a
    // window only to unload it.
    void TearDown() override {
        if (forms::stayFormExists()) forms::stayForm()->unloadForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramFolderTest::TearDown();
    }

    QString stayIni() const { return data(QStringLiteral("Stay.ini")); }

    // The namespace has to be spelled out: inside the class the plain name means this member,
    // which would then call itself.
    static int tickedPage(const PageChoiceForm* f) { return testing_support::tickedPage(f); }

    testing_support::ScopedScriptedServices services;
};

// Converts position and size one by one, since QRect's four-number constructor takes a width and a
// height, not a second corner.
QRect twipsOf(const QRect& px) {
    return {pxToTwips(px.x()), pxToTwips(px.y()), pxToTwips(px.width()), pxToTwips(px.height())};
}

TEST_F(StayWindow, CaptionSizeAndControlsAreAsDesigned) {
    StayForm* f = forms::stayForm();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("待ち受け用フラッシュ"));
    EXPECT_EQ(pxToTwips(f->width()), 4245);
    EXPECT_EQ(pxToTwips(f->height()), 840);
    EXPECT_EQ(f->minimumSize(), f->maximumSize());
    EXPECT_FALSE(f->windowFlags() & Qt::WindowMaximizeButtonHint);

    EXPECT_EQ(twipsOf(f->Frame1->geometry()), QRect(120, 0, 3975, 735));
    EXPECT_TRUE(f->Frame1->title().isEmpty());
    // Pages count from 1 and these arrays from 0, hence page - 1 below. The positions are listed
    // singly because the gap is not constant: labels 1 to 4 start 360 twips right of their
    // buttons, label 5 starts 480.
    const int optionLeft[] = {120, 840, 1560, 2280, 3000};
    const int labelLeft[] = {480, 1200, 1920, 2640, 3480};
    const QLabel* labels[] = {f->Label1, f->Label2, f->Label3, f->Label4, f->Label5};
    for (int page = 1; page <= 5; ++page) {
        SCOPED_TRACE(page);
        const QRadioButton* b = f->option(page);
        EXPECT_EQ(b->parentWidget(), f->Frame1);
        EXPECT_EQ(pxToTwips(b->x()), optionLeft[page - 1]);
        EXPECT_EQ(pxToTwips(b->width()), 255);
        EXPECT_TRUE(b->text().isEmpty()) << "only the round button shows";
        EXPECT_EQ(labels[page - 1]->text(), QString::number(page));
        EXPECT_EQ(pxToTwips(labels[page - 1]->x()), labelLeft[page - 1]);
        EXPECT_EQ(b->y(), labels[page - 1]->y()) << "one row";
        EXPECT_TRUE(f->Frame1->rect().contains(b->geometry()));
    }
    EXPECT_EQ(f->option(1), f->Option1);
    EXPECT_EQ(f->option(5), f->Option5);

    // Text1 carries the choice but is never seen, even when the window is.
    f->show();
    EXPECT_FALSE(f->Text1->isVisible());
    // Text1 also lies below the bottom edge of the window, so it would stay out of sight even if
    // it were shown.
    EXPECT_GE(f->Text1->y(), f->height());
}

TEST_F(StayWindow, TheStoredChoiceFillsText1AndOnlyAnExactPageTicksItsButton) {
    struct Case {
        std::optional<QByteArray> stored;  // the NAME value in CP932; nothing: no file
        QString text1;
        int ticked;
    };
    // GetPPSErr is the text that stands for "nothing stored": a missing file and an empty value
    // both give it. The full-width digit, 82 52 in CP932, looks like a 3 but ticks nothing. The
    // literal with the ideographic space is split because the hex escape would otherwise take in
    // the 1 that follows.
    const Case cases[] = {
        {"3", QStringLiteral("3"), 3},
        {"1", QStringLiteral("1"), 1},
        {"5", QStringLiteral("5"), 5},
        {"GetPPSErr", QStringLiteral("GetPPSErr"), 0},
        {std::nullopt, QStringLiteral("GetPPSErr"), 0},
        {"", QStringLiteral("GetPPSErr"), 0},  // an empty value reads as the marker
        {"6", QStringLiteral("6"), 0},
        {"0", QStringLiteral("0"), 0},
        {"12", QStringLiteral("12"), 0},
        {"3a", QStringLiteral("3a"), 0},
        {"\x82\x52", QStringLiteral("３"), 0},  // a full-width digit
        {"\x81\x40"
         "1",
         QStringLiteral("　1"), 0},  // an ideographic space is kept
        // Blanks around a stored value are not part of it (profile files trim them).
        {" 1", QStringLiteral("1"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text1.toStdString());
        // The previous round's closing wrote the file, so it has to be removed for the case
        // without one.
        QFile::remove(stayIni());
        if (c.stored) writeBytes(stayIni(), "[EXEINI]\r\nNAME=" + *c.stored + "\r\n");

        StayForm* f = forms::stayForm();
        EXPECT_EQ(f->Text1->text(), c.text1);
        EXPECT_EQ(tickedPage(f), c.ticked);

        // Closing without a choice stores back what was read, the marker included.
        f->show();
        ASSERT_TRUE(f->close());
        EXPECT_FALSE(forms::stayFormExists());
        // The text goes back as CP932 bytes, so the full-width digit returns as the same two
        // bytes, while " 1" comes back as "1" because its blank was dropped on reading.
        EXPECT_EQ(readBytes(stayIni()), "[EXEINI]\r\nNAME=" + text::encodeCp932(c.text1) + "\r\n");
    }
}

TEST_F(StayWindow, ClickingAnOptionChoosesItsPageAndClosingStoresIt) {
    writeBytes(stayIni(), "[EXEINI]\r\nNAME=2\r\n");
    StayForm* f = forms::stayForm();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));

    // The button has no caption, so the centre of the widget is on the button itself.
    QTest::mouseClick(f->Option4, Qt::LeftButton, {}, f->Option4->rect().center());
    EXPECT_EQ(f->Text1->text(), QStringLiteral("4"));
    EXPECT_EQ(tickedPage(f), 4);

    // Set from code the handler runs as well; unticking a button changes nothing.
    f->Option1->setChecked(true);
    EXPECT_EQ(f->Text1->text(), QStringLiteral("1"));
    // Ticking Option4 also unticks Option1. If the handler acted on that too, Text1 could end up
    // as 1 instead of 4.
    f->Option4->setChecked(true);
    EXPECT_EQ(f->Text1->text(), QStringLiteral("4"));

    ASSERT_TRUE(f->close());
    EXPECT_EQ(readBytes(stayIni()), QByteArray("[EXEINI]\r\nNAME=4\r\n"));
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(StayWindow, ReadingTheChoiceCreatesTheWindowHiddenAndReopeningKeepsWhatItHolds) {
    writeBytes(stayIni(), "[EXEINI]\r\nNAME=3\r\n");
    EXPECT_FALSE(forms::stayFormExists());
    // Nothing has shown the window yet: the accessor alone makes it and fills Text1, so other code
    // can read the choice without the window appearing.
    EXPECT_EQ(forms::stayForm()->Text1->text(), QStringLiteral("3"));
    EXPECT_TRUE(forms::stayFormExists());
    EXPECT_FALSE(forms::stayForm()->isVisible());

    StayForm* f = forms::stayForm();
    f->show();
    f->Option5->setChecked(true);
    // Hiding is not closing: the window lives on with its choice, and the next stayForm() returns
    // the same object.
    f->hide();
    writeBytes(stayIni(), "[EXEINI]\r\nNAME=1\r\n");  // changed behind the window's back
    forms::stayForm()->show();
    EXPECT_EQ(forms::stayForm(), f);
    EXPECT_EQ(f->Text1->text(), QStringLiteral("5")) << "an open window is not read again";
    EXPECT_EQ(tickedPage(f), 5);

    // Once closed, the next use reads the file anew.
    ASSERT_TRUE(f->close());
    // Closing writes what the window holds, so its 5 replaces the 1 that was put into the file in
    // the meantime.
    EXPECT_EQ(readBytes(stayIni()), QByteArray("[EXEINI]\r\nNAME=5\r\n"));
    writeBytes(stayIni(), "[EXEINI]\r\nNAME=2\r\n");
    EXPECT_EQ(forms::stayForm()->Text1->text(), QStringLiteral("2"));
    EXPECT_EQ(tickedPage(forms::stayForm()), 2);
}

TEST_F(StayWindow, AFailedSaveIsReportedAndTheWindowStillCloses) {
    // An empty name gives the data folder itself. With it gone there is nothing to read, hence the
    // marker in Text1, and no place to write Stay.ini on closing.
    ASSERT_TRUE(QDir(data(QString())).removeRecursively());
    StayForm* f = forms::stayForm();
    EXPECT_EQ(f->Text1->text(), QStringLiteral("GetPPSErr"));
    f->Option2->setChecked(true);
    f->show();
    ASSERT_TRUE(f->close());
    EXPECT_FALSE(forms::stayFormExists());
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_TRUE(services->messages.front().text.contains(QStringLiteral("Stay.ini")));
    EXPECT_EQ(services->messages.front().icon, platform::MsgIcon::Exclamation);
}

}  // namespace
