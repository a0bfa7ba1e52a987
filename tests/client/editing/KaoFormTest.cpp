// The emoticon palette through its own widgets: the files it leaves, the four kinds of
// button and the bodies of the compose and reply windows.

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <functional>

#include "BackForm.h"
#include "ComposeWindows.h"
#include "EditorServices.h"
#include "KaoForm.h"
#include "WriteForm.h"
#include "client/editing/EmoticonFixture.h"
#include "client/main/ClientTest.h"
#include "support/Bytes.h"
#include "text/Cp932.h"

using namespace Qt::StringLiterals;
using editing::EmoticonFiles;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

// These tests drive the emoticon palette with real clicks and key presses and then compare the
// files on disk, byte for byte, and the bodies of the writing windows. A test that needs given
// text writes the files before open(), because the boxes are filled from them on opening and edits
// reach the disk at close. The inherited services object records the questions asked and hands out
// queued answers, so an answer must be queued before the close that needs it. Once the palette has
// closed, the pointer from open() must not be used again.
class KaoFormTest : public testing_support::ClientTest {
  protected:
    QString folder() const { return at(u"顔文字データ"_s); }
    QString file(int tab) const { return folder() + u'/' + EmoticonFiles::fileName(tab); }

    // Goes through the compose library, which connects the palette to the compose and reply
    // bodies; editing::showEmoticonPalette() alone does not. Called while the palette is open, it
    // returns the same form.
    KaoForm* open() {
        compose::showEmoticonPalette();
        EXPECT_TRUE(forms::kaoFormExists());
        KaoForm* k = forms::kaoForm();
        EXPECT_TRUE(k->isVisible());
        return k;
    }
    // The anchor goes to `from` and the caret to `to`, counted in QChars with a line break as one.
    // Equal values only place the caret.
    static void select(QPlainTextEdit* box, int from, int to) {
        QTextCursor c = box->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        box->setTextCursor(c);
    }
    static void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
};

TEST_F(KaoFormTest, OpeningAndClosingWithoutEditsLeavesTheTwelveFilesAsTheyWere) {
    emoticon_testing::writeFixture(folder());
    KaoForm* k = open();
    EXPECT_EQ(k->windowTitle(), u"絵・顔文字"_s);
    EXPECT_EQ(k->currentTab(), 8);
    EXPECT_EQ(k->box(0)->objectName(), u"Kao1"_s);
    EXPECT_EQ(k->box(11)->objectName(), u"Text11"_s);
    EXPECT_EQ(k->box(0)->toPlainText(), u"(^_^)\n(;_;)\n\n\n"_s);
    // Box 11 holds the favourites themselves, so its page has no button to add to them.
    EXPECT_EQ(k->buttons(11).addFavourite, nullptr);
    k->close();
    EXPECT_FALSE(forms::kaoFormExists());
    // The 0xFF in file 3 and the lone lead byte in file 4 would not survive decoding and encoding,
    // so equal bytes show that an untouched box is not saved from its text.
    const auto expected = emoticon_testing::fixtureBytes();
    for (int tab = 0; tab < EmoticonFiles::kTabs; ++tab)
        EXPECT_EQ(readBytes(file(tab)), expected[size_t(tab)]) << tab;
}

TEST_F(KaoFormTest, TypingInOneBoxSavesOnlyThatFileAtClose) {
    emoticon_testing::writeFixture(folder());
    KaoForm* k = open();
    // The files are overwritten after the boxes were loaded, so a box saved without an edit would
    // replace this marker with its loaded text.
    for (int tab = 0; tab < EmoticonFiles::kTabs; ++tab) writeBytes(file(tab), "untouched");
    k->setCurrentTab(6);
    QPlainTextEdit* box = k->box(6);
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, u"(^^)"_s);
    QTest::keyClick(box, Qt::Key_Return);
    k->close();
    for (int tab = 0; tab < EmoticonFiles::kTabs; ++tab) {
        if (tab == 6) continue;
        EXPECT_EQ(readBytes(file(tab)), "untouched") << tab;
    }
    // The loaded text ends in a line break, so the typing starts on a new line. The Return key is
    // saved as CR LF, and the box's whole text replaces the marker.
    EXPECT_EQ(readBytes(file(6)), "(^_^) tab 6\r\n(^^)\r\n");
}

TEST_F(KaoFormTest, AnEmoticonWithoutACp932FormIsSavedAsAQuestionMarkOnlyAfterAYes) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        emoticon_testing::writeFixture(folder());
        const QByteArray before = readBytes(file(11));
        KaoForm* k = open();
        k->setCurrentTab(11);
        QPlainTextEdit* box = k->box(11);
        box->moveCursor(QTextCursor::End);
        // Each of these two characters takes two QChars. The count of 2 in the question and the
        // two question marks in the file show that a surrogate pair counts as one character.
        box->insertPlainText(u"😀👍"_s);
        services->messages.clear();
        // The question is asked inside close(), so its answer has to be waiting by then.
        services->answers.push_back(yes);
        k->close();
        EXPECT_FALSE(forms::kaoFormExists());
        ASSERT_EQ(services->messages.size(), 1u) << "asked once for the whole palette";
        EXPECT_TRUE(services->messages[0].question);
        EXPECT_TRUE(services->messages[0].text.contains(u"2 文字"_s));
        EXPECT_EQ(readBytes(file(11)), yes ? before + "??" : before);
    }
}

TEST_F(KaoFormTest, ClosingWithoutEditsAsksNothing) {
    emoticon_testing::writeFixture(folder());
    KaoForm* k = open();
    services->messages.clear();
    k->close();
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(KaoFormTest, AMissingFolderGivesEmptyBoxesAndIsCreatedAtClose) {
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    KaoForm* k = open();
    for (int tab = 0; tab < EmoticonFiles::kTabs; ++tab)
        EXPECT_TRUE(k->box(tab)->toPlainText().isEmpty()) << tab;
    // This edit must be saved although its folder is gone, so the folder has to be made before the
    // file is written.
    k->box(2)->setPlainText(u"（＾＿＾）"_s);
    k->close();
    for (int tab = 0; tab < EmoticonFiles::kTabs; ++tab)
        EXPECT_EQ(readBytes(file(tab)), tab == 2 ? text::encodeCp932(u"（＾＿＾）"_s) : "") << tab;
}

TEST_F(KaoFormTest, InsertIntoReplyCreatesTheReplyWindowHiddenAndClosesThePalette) {
    writeBytes(file(0), "(^_^)  (;_;) \r\n");
    ASSERT_FALSE(forms::backFormExists());
    KaoForm* k = open();
    // A selection with blanks at its ends goes in without them.
    select(k->box(0), 5, 13);
    // Positions 5 to 13 hold two blanks, the five characters of the emoticon and one blank. The
    // body gets the trimmed text, while the clipboard gets the selection with its blanks.
    click(k->buttons(0).insertReply);
    EXPECT_FALSE(forms::kaoFormExists());
    // Asked before backForm() is called, so that the accessor itself cannot be what made the
    // window.
    ASSERT_TRUE(forms::backFormExists());
    BackForm* reply = forms::backForm();
    EXPECT_FALSE(reply->isVisible());
    EXPECT_EQ(reply->rtfEd->toPlainText(), u"(;_;)"_s);
    EXPECT_EQ(QApplication::clipboard()->text(), u"  (;_;) "_s);
    EXPECT_EQ(readBytes(file(0)), "(^_^)  (;_;) \r\n");
}

TEST_F(KaoFormTest, ThePaletteAloneAsksForTheInsertAndReachesNoWindow) {
    // Opened by the editor library itself, nobody has connected the bodies: the palette
    // hands the chosen text on in its signal, for either body, and closes.
    writeBytes(file(2), "(^o^) (T_T)");
    for (bool reply : {false, true}) {
        SCOPED_TRACE(reply ? "reply" : "compose");
        editing::showEmoticonPalette();
        ASSERT_TRUE(forms::kaoFormExists());
        KaoForm* k = forms::kaoForm();
        // The spies must be connected before the click, which both sends the signal and closes the
        // palette. They keep the argument, so it can be read after the form is gone.
        QSignalSpy compose(k, &KaoForm::insertIntoComposeAsked);
        QSignalSpy replies(k, &KaoForm::insertIntoReplyAsked);
        select(k->box(2), 6, 11);
        click(reply ? k->buttons(2).insertReply : k->buttons(2).insertCompose);
        QSignalSpy& asked = reply ? replies : compose;
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0][0].toString(), u"(T_T)"_s);
        EXPECT_EQ((reply ? compose : replies).size(), 0);
        EXPECT_FALSE(forms::kaoFormExists());
    }
    EXPECT_FALSE(forms::writeFormExists());
    EXPECT_FALSE(forms::backFormExists());
}

TEST_F(KaoFormTest, InsertIntoComposeReplacesTheBodySelection) {
    writeBytes(file(3), text::encodeCp932(u"お花見\r\n七夕\r\n"_s));
    QPlainTextEdit* body = forms::writeForm()->rtfEd;
    body->setPlainText(u"今日はXXです"_s);
    QTextCursor c = body->textCursor();
    // Positions 3 to 5 cover the XX, which the insert has to replace.
    c.setPosition(3);
    c.setPosition(5, QTextCursor::KeepAnchor);
    body->setTextCursor(c);
    KaoForm* k = open();
    // A selection over a line break keeps it.
    select(k->box(3), 0, 6);
    click(k->buttons(3).insertCompose);
    EXPECT_FALSE(forms::kaoFormExists());
    EXPECT_EQ(body->toPlainText(), u"今日はお花見\n七夕です"_s);
}

TEST_F(KaoFormTest, InsertWithNothingSelectedDeletesTheBodySelectionOnly) {
    QPlainTextEdit* body = forms::writeForm()->rtfEd;
    body->setPlainText(u"abc"_s);
    QTextCursor c = body->textCursor();
    c.setPosition(1);
    c.setPosition(2, QTextCursor::KeepAnchor);
    body->setTextCursor(c);
    writeBytes(file(1), "line");
    KaoForm* k = open();
    // Moves the caret without selecting, so an empty text replaces the selected b and abc becomes
    // ac.
    k->box(1)->moveCursor(QTextCursor::End);
    click(k->buttons(1).insertCompose);
    EXPECT_EQ(body->toPlainText(), u"ac"_s);
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST_F(KaoFormTest, FavouritesTakeTheSelectionAndThePaletteStaysOpen) {
    writeBytes(file(10), text::encodeCp932(u"ねこ いぬ"_s));
    writeBytes(file(11), "");
    KaoForm* k = open();
    select(k->box(10), 3, 5);
    click(k->buttons(10).addFavourite);
    EXPECT_TRUE(forms::kaoFormExists());
    EXPECT_EQ(k->box(11)->toPlainText(), u"いぬ"_s);
    EXPECT_FALSE(k->box(10)->textCursor().hasSelection());
    // Adding drops the selection but leaves the caret at its end, so a second click finds nothing
    // selected.
    EXPECT_EQ(k->box(10)->textCursor().position(), 5);
    // Nothing selected: the caret goes to the first character.
    click(k->buttons(10).addFavourite);
    EXPECT_EQ(k->box(10)->textCursor().position(), 0);
    EXPECT_EQ(k->box(11)->toPlainText(), u"いぬ"_s);
    k->close();
    EXPECT_EQ(readBytes(file(11)), text::encodeCp932(u"いぬ"_s));
}

TEST_F(KaoFormTest, AddFromClipboardPutsTheTrimmedTextAtTheCaret) {
    writeBytes(file(9), "ab");
    KaoForm* k = open();
    QApplication::clipboard()->setText(u"  ☆ \n"_s);
    select(k->box(9), 1, 1);
    click(k->buttons(9).addClipboard);
    // Only blanks at the very ends are trimmed. The two leading ones go, but the one after the
    // star stays because the line break follows it.
    EXPECT_EQ(k->box(9)->toPlainText(), u"a☆ \nb"_s);
    // An empty clipboard deletes the selection.
    QApplication::clipboard()->clear();
    select(k->box(9), 0, 1);
    click(k->buttons(9).addClipboard);
    EXPECT_EQ(k->box(9)->toPlainText(), u"☆ \nb"_s);
}

TEST_F(KaoFormTest, ShowingItWhileOpenKeepsTheEdits) {
    KaoForm* k = open();
    k->box(4)->setPlainText(u"干支"_s);
    // A second call must not fill the boxes from the files again, or the unsaved text would be
    // lost.
    EXPECT_EQ(open(), k);
    EXPECT_EQ(k->box(4)->toPlainText(), u"干支"_s);
}

}  // namespace

namespace {

TEST_F(KaoFormTest, TheEmoticonButtonsOfBothWritingWindowsShowThePalette) {
    const struct {
        const char* name;
        // A function rather than a pointer, so each window is asked for only when its round comes.
        std::function<QPushButton*()> button;
    } openers[] = {{"compose", [] { return forms::writeForm()->Command8; }},
                   {"reply", [] { return forms::backForm()->Command1; }}};
    for (const auto& o : openers) {
        SCOPED_TRACE(o.name);
        QPushButton* b = o.button();
        ASSERT_TRUE(b->isEnabled());
        click(b);
        ASSERT_TRUE(forms::kaoFormExists());
        EXPECT_TRUE(forms::kaoForm()->isVisible());
        // Closed here so that the next round's check can be met only by its own button.
        forms::kaoForm()->close();
    }
}

}  // namespace
