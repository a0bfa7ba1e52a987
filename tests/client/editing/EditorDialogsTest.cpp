// Printing, the find and replace dialog and the font dialog on a body, with scripted
// dialogs; printing goes to PDF files whose pages are counted.

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "EditorServices.h"
#include "FontChoice.h"
#include "KensakuForm.h"
#include "support/QtPrinters.h"
#include "support/ScriptedServices.h"

namespace {

using testing_support::PrintAnswer;
using testing_support::ScopedScriptedServices;

// Qt's PDF writer keeps page objects uncompressed; "/Type /Pages" is the page tree.
int pdfPageCount(const QString& path) {
    // A file that cannot be opened gives -1, which keeps a PDF that was not written apart from one
    // that holds no pages.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pdf = f.readAll();
    const QByteArray key("/Type /Page");
    int pages = 0;
    // The search resumes one byte past the last hit, and indexOf returns -1 after the last one,
    // which ends the loop.
    for (qsizetype at = pdf.indexOf(key); at >= 0; at = pdf.indexOf(key, at + 1)) {
        // The key is also the start of "/Type /Pages", so the byte behind it decides: an "s" is
        // the tree and is skipped, anything else counts as a page. The size check covers a key
        // that ends the file.
        const qsizetype after = at + key.size();
        if (after < pdf.size() && pdf.at(after) == 's') continue;
        ++pages;
    }
    return pages;
}

// The breaks stand between the lines and not after the last, so longText(2) is "行 1 の本文", one LF
// and "行 2 の本文".
QString longText(int lines) {
    QStringList l;
    for (int i = 1; i <= lines; ++i) l << QStringLiteral("行 %1 の本文").arg(i);
    return l.join(u'\n');
}

// Members are destroyed in reverse order: the body goes first, while the scripted services still
// stand, and the folder with the PDFs goes last.
class PrintBodyTest : public ::testing::Test {
  protected:
    QString pdf(const char* name) { return dir.filePath(QString::fromUtf8(name)); }
    // The first setPosition moves anchor and caret together, the second moves only the caret, so
    // the text between them is selected. The cursor is a copy, and the editor selects nothing
    // until setTextCursor hands it back.
    void selectRange(int from, int to) {
        QTextCursor c(body.document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        body.setTextCursor(c);
    }
    QTemporaryDir dir;
    ScopedScriptedServices services;
    QPlainTextEdit body;
};

TEST_F(PrintBodyTest, selectionPrintsFewerPagesThanTheWholeBody) {
    body.setPlainText(longText(400));
    // The answer must be queued before printBody, which asks the dialog while it runs. The number
    // is the copy count, the path is where the output goes.
    services->printAnswers.push_back({1, pdf("all.pdf")});
    editing::printBody(&body);
    // Positions 0 to 5 cover "行 1 の", part of the first line, so the selection needs one page
    // where the 400 lines need several.
    selectRange(0, 5);
    services->printAnswers.push_back({1, pdf("selection.pdf")});
    editing::printBody(&body);

    // An assertion that stops the test, because the next lines index both recorded dialogs.
    ASSERT_EQ(services->printDialogs.size(), 2u);
    EXPECT_FALSE(services->printDialogs[0].selectionOffered);
    EXPECT_TRUE(services->printDialogs[1].selectionOffered);
    EXPECT_GT(pdfPageCount(pdf("all.pdf")), 1);
    EXPECT_EQ(pdfPageCount(pdf("selection.pdf")), 1);
}

TEST_F(PrintBodyTest, copiesArePrintedOnceEachInOneDocument) {
    body.setPlainText(longText(150));
    services->printAnswers.push_back({1, pdf("one.pdf")});
    editing::printBody(&body);
    services->printAnswers.push_back({3, pdf("three.pdf")});
    editing::printBody(&body);

    const int one = pdfPageCount(pdf("one.pdf"));
    // With several pages to a copy, the threefold count below shows that the whole document is
    // repeated. It also stops here on the -1 of a file that could not be opened.
    ASSERT_GT(one, 1);
    EXPECT_EQ(pdfPageCount(pdf("three.pdf")), 3 * one);
}

TEST_F(PrintBodyTest, cancelPrintsNothing) {
    body.setPlainText(QStringLiteral("本文"));
    editing::printBody(&body);  // unscripted: cancelled
    ASSERT_EQ(services->printDialogs.size(), 1u);
    // The folder is new for this test and the body is not empty, so a file in it could only come
    // from a print that went ahead after the cancel.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(PrintBodyTest, largerBodyFontNeedsMorePages) {
    const QString text = longText(120);
    body.setPlainText(text);
    // Both prints take the same text and differ only in the point size. The font is a copy, so
    // each change has to be handed back with setFont before the print.
    QFont f = body.font();
    f.setPointSize(8);
    body.setFont(f);
    services->printAnswers.push_back({1, pdf("small.pdf")});
    editing::printBody(&body);
    f.setPointSize(24);
    body.setFont(f);
    services->printAnswers.push_back({1, pdf("large.pdf")});
    editing::printBody(&body);
    EXPECT_GT(pdfPageCount(pdf("large.pdf")), pdfPageCount(pdf("small.pdf")));
}

// Each test starts with the find dialog open on a body of its own. The form pointer is borrowed:
// the form is reached through openKensakuForm and closed in TearDown, not deleted by the fixture.
class KensakuFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        body = std::make_unique<QPlainTextEdit>();
        // "aa" occurs in "aaaa" at 0, 1 and 2, overlapping, so the selected start tells where a
        // search began.
        body->setPlainText(QStringLiteral("aaaa"));
        editing::showFindDialog(body.get());
        form = editing::openKensakuForm();
        // A fatal failure in SetUp makes the framework skip the test body, so no test works on a
        // null form.
        ASSERT_NE(form, nullptr);
    }
    void TearDown() override {
        // The open form is asked for again instead of using the member, which may point to a form
        // that a test has already closed and deleted.
        if (editing::openKensakuForm()) editing::openKensakuForm()->close();
        // No event loop runs between tests, so deferred deletions are delivered by hand. This
        // happens before the body and the services are destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int selStart() const { return body->textCursor().selectionStart(); }
    // Both ends are ordered by position whichever way the selection was made, so the length is not
    // negative, and 0 means a bare caret.
    int selLength() const {
        return body->textCursor().selectionEnd() - body->textCursor().selectionStart();
    }
    ScopedScriptedServices services;
    std::unique_ptr<QPlainTextEdit> body;
    editing::KensakuForm* form = nullptr;
};

TEST_F(KensakuFormTest, opensWithFindEnabledAndNextDisabled) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("検索"));
    EXPECT_TRUE(form->Command1->isEnabled());
    EXPECT_FALSE(form->Command4->isEnabled());
}

TEST_F(KensakuFormTest, findThenNextSelectsEachMatch) {
    form->Text1->setText(QStringLiteral("aa"));
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    EXPECT_EQ(selStart(), 0);
    EXPECT_EQ(selLength(), 2);
    EXPECT_FALSE(form->Command1->isEnabled());
    EXPECT_TRUE(form->Command4->isEnabled());

    // The starts follow from the one-based position of the last match plus the two characters of
    // "aa": 1 + 2 = 3 is index 2, and 3 + 2 = 5 lies behind the last character, a miss.
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    EXPECT_EQ(selStart(), 2);
    // The miss leaves the last selection as it was.
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    // Positions count from 1, which leaves 0 free to mean that nothing was found.
    EXPECT_EQ(form->foundPosition(), 0);
    EXPECT_EQ(selStart(), 2);
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    // After the miss the sum is 0 + 2 = 2, so the search goes on at index 1 and takes the
    // overlapping match there, not the one at 0.
    EXPECT_EQ(selStart(), 1);
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(KensakuFormTest, missStillSwapsTheButtons) {
    form->Text1->setText(QStringLiteral("x"));
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    // The body had no selection before the search, and a miss makes none.
    EXPECT_EQ(selLength(), 0);
    EXPECT_FALSE(form->Command1->isEnabled());
    EXPECT_TRUE(form->Command4->isEnabled());
}

TEST_F(KensakuFormTest, replaceTakesTheSelectionOrInsertsAtTheCaret) {
    body->setPlainText(QStringLiteral("abcabc"));
    form->Text1->setText(QStringLiteral("bc"));
    form->Text2->setText(QStringLiteral("置"));
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    QTest::mouseClick(form->Command2, Qt::LeftButton);
    EXPECT_EQ(body->toPlainText(), QStringLiteral("a置abc"));
    // "bc" was found at index 1, which is position 2. In the new text "a置abc" the next "bc" is at
    // position 4, so an unchanged 2 shows that the replace did not search on.
    EXPECT_EQ(form->foundPosition(), 2);  // no search follows

    // A bare caret at the start: with nothing selected the replacement is inserted there and no
    // character is lost.
    QTextCursor c(body->document());
    c.setPosition(0);
    body->setTextCursor(c);
    QTest::mouseClick(form->Command2, Qt::LeftButton);
    EXPECT_EQ(body->toPlainText(), QStringLiteral("置a置abc"));
}

TEST_F(KensakuFormTest, closedBodyMakesTheButtonsDoNothing) {
    form->Text1->setText(QStringLiteral("aa"));
    // The editor is destroyed while its dialog stays open. The search text was filled in before,
    // so an empty box is not the reason that the clicks do nothing.
    body.reset();
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    QTest::mouseClick(form->Command2, Qt::LeftButton);
    QTest::mouseClick(form->Command4, Qt::LeftButton);
    // Even a miss would have swapped the buttons, so an enabled Command1 shows that the click
    // stopped before the search.
    EXPECT_TRUE(form->Command1->isEnabled());
    EXPECT_EQ(form->foundPosition(), 0);
}

TEST_F(KensakuFormTest, reopeningAfterCancelStartsAfresh) {
    form->Text1->setText(QStringLiteral("aa"));
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    QTest::mouseClick(form->Command3, Qt::LeftButton);
    // Until this call the cancelled form may still await its deletion. Afterwards the member form
    // is stale and must not be used before it is assigned again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(editing::openKensakuForm(), nullptr);

    editing::showReplaceDialog(body.get());
    form = editing::openKensakuForm();
    ASSERT_NE(form, nullptr);
    // The find before the cancel had swapped the buttons, so this state belongs to a new form and
    // not to the old one shown again.
    EXPECT_TRUE(form->Command1->isEnabled());
    EXPECT_FALSE(form->Command4->isEnabled());
}

struct FontCase {
    const char* name;
    int chosenPoints;
    int appliedPoints;
};

// The framework finds this by argument-dependent lookup, so it has to stay in the namespace of
// FontCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const FontCase& c, std::ostream* os) { *os << c.name; }

class FontDialogSizes : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontDialogSizes, sizeIsBroughtIntoTheListedRange) {
    ScopedScriptedServices services;
    QPlainTextEdit body;
    QFont chosen(QStringLiteral("Sans"));
    chosen.setPointSize(GetParam().chosenPoints);
    services->fontChoices.push_back(chosen);
    editing::ShowFontDialog(&body);
    ASSERT_EQ(services->fontDialogs.size(), 1u);
    // The limits are handed to the dialog, yet the scripted answer can lie outside them, so the
    // size has to be clamped again after the choice.
    EXPECT_EQ(services->fontDialogs[0].minPoints, 8);
    EXPECT_EQ(services->fontDialogs[0].maxPoints, 24);
    EXPECT_EQ(body.font().pointSize(), GetParam().appliedPoints);
    // The remembered choice holds the clamped size as well: for a chosen 36 both the body and the
    // memory say 24.
    EXPECT_EQ(editing::lastFontChoice().size, GetParam().appliedPoints);
}

// Both limits are tested on the spot and from outside: 8 and 24 stay, 5 rises to 8, 36 falls to
// 24. The names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, FontDialogSizes,
                         ::testing::Values(FontCase{"below", 5, 8}, FontCase{"lowest", 8, 8},
                                           FontCase{"inside", 12, 12}, FontCase{"highest", 24, 24},
                                           FontCase{"above", 36, 24}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FontDialog, initialFontIsTheBodysWithItsSizeClamped) {
    ScopedScriptedServices services;
    QPlainTextEdit body;
    QFont f = body.font();
    f.setPointSize(40);
    f.setItalic(true);
    body.setFont(f);
    // No font is queued, so the dialog counts as cancelled and only what it was opened with is
    // checked: 40 points arrive as 24, and the italic is kept.
    editing::ShowFontDialog(&body);
    ASSERT_EQ(services->fontDialogs.size(), 1u);
    EXPECT_EQ(services->fontDialogs[0].initial.pointSize(), 24);
    EXPECT_TRUE(services->fontDialogs[0].initial.italic());
}

TEST(FontDialog, effectsAndWeightApplyAndCancelChangesNothing) {
    ScopedScriptedServices services;
    QPlainTextEdit body;
    QFont chosen(QStringLiteral("Sans"));
    chosen.setPointSize(14);
    chosen.setWeight(QFont::Light);  // any weight but normal reads back as bold
    chosen.setUnderline(true);
    chosen.setStrikeOut(true);
    services->fontChoices.push_back(chosen);
    editing::ShowFontDialog(&body);
    const QFont afterChoice = body.font();
    // QFont::bold() is false for Light itself, so a true here comes from the way the choice is
    // applied and not from the chosen font.
    EXPECT_TRUE(afterChoice.bold());
    EXPECT_TRUE(afterChoice.underline());
    EXPECT_TRUE(afterChoice.strikeOut());
    EXPECT_FALSE(afterChoice.italic());
    EXPECT_TRUE(editing::lastFontChoice().bold);

    editing::ShowFontDialog(&body);  // unscripted: cancelled
    EXPECT_EQ(services->fontDialogs.size(), 2u);
    // The whole font is compared, so a cancel that altered one attribute would show. The
    // remembered choice is still the 14 points of the first dialog.
    EXPECT_EQ(body.font(), afterChoice);
    EXPECT_EQ(editing::lastFontChoice().size, 14);
    EXPECT_TRUE(editing::lastFontChoice().underline);
}

}  // namespace
