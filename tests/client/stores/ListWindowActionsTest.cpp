// The list window's hand-overs of the shown mail: the text export, the vertical-text
// viewer and the body font.

#include <QDirIterator>

#include "EditorTextFile.h"
#include "HelpForm.h"
#include "Settings.h"
#include "client/stores/ListWindowTesting.h"

namespace {

using namespace list_window_testing;

// Expected in full for an unusable subject, a missing export folder, and a viewer that can't be
// started or given its file.
const QString kSaveFailure =
    u"このメッセージが表示される場合は保存不可となります。件名をご確認下さい。\n"
    u"件名にRE:がついている場合は「RE:」の部分のみを削除して下さい。保存が出来るようになります。"_s;
// Expected when a button is pressed while Text5 is empty, which is how a press without a selected
// row shows up in these tests.
const QString kNoRow = u"データが選択されていません"_s;

// Adds to the list window fixture a ready selected mail, a snapshot of the files on disk, and
// readers for the two places the actions write to. The tests press the real buttons and then
// compare bytes, messages and boxes.
class ListWindowActions : public ListWindow {
  protected:
    // The received store with two mails, its window open and the first row clicked.
    TyakuForm* shownMail() {
        // Two mails, so that a test can also click row 1 and see a second subject and body.
        writeNumbered(Store::Received, 2);
        TyakuForm* f = open(Store::Received);
        clickRow(f, 0);
        // Text5 holds the number of the clicked row counted from 1, so row index 0 gives "1".
        EXPECT_EQ(f->Text5->text(), u"1"_s);
        // Messages from opening the window are dropped, so a test can check the count and the
        // first entry for its own button presses.
        services->messages.clear();
        return f;
    }

    // Every file under the program folder with its bytes.
    QMap<QString, QByteArray> everyFile() const {
        // The map is sorted by path, so two snapshots are equal whenever paths and bytes are,
        // whatever order the folder is walked in. Hidden and system files are included; an empty
        // folder leaves no entry.
        QMap<QString, QByteArray> files;
        QDirIterator it(root(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(path, readBytes(path));
        }
        return files;
    }

    QString exportPath(const QString& name) const { return at(u"■TextQuickSave/"_s + name); }

    // The file is read anew at each call, so a value stored since the last call is seen. A key
    // that is absent gives "<missing>", which can't be confused with an empty value.
    QString newIni(const QString& key) const {
        return profile::ProfileFile(data(u"newini.ini"_s))
            .readValue(u"EXEINI"_s, key)
            .value_or(u"<missing>"_s);
    }
};

QByteArray sjis(const QString& s) { return text::encodeCp932(s); }

// --- The text export ------------------------------------------------------------------

TEST_F(ListWindowActions, APlainSubjectIsSavedAsItsFourLinesAndShownInTheBody) {
    TyakuForm* f = shownMail();
    f->Text7->setText(u"週報"_s);
    // The leading blank is deliberate: it is written as it stands, so the From line below has
    // three spaces before the name where an address without it has two.
    f->Text8->setText(u" 佐藤 <sato@example.jp>"_s);
    f->rtfEd->setPlainText(u"一行目\n二行目"_s);
    // Reset after the body has been set, because setting the text may itself count as an edit; the
    // -1 below must come from the export.
    editing::EditorModified = 0;
    QTest::mouseClick(f->Command2, Qt::LeftButton);

    EXPECT_TRUE(services->messages.empty()) << services->messageTexts().join(u'|').toStdString();
    // Each line ends in CR LF, the last one too, and the line break inside the body is converted
    // from the editor's single LF.
    EXPECT_EQ(readBytes(exportPath(u"週報.txt"_s)),
              "Subject:  " + sjis(u"週報"_s) + "\r\nFrom:   " + sjis(u"佐藤"_s) +
                  " <sato@example.jp>\r\nDate:  2026/01/01 10:00\r\nBody:  " + sjis(u"一行目"_s) +
                  "\r\n" + sjis(u"二行目"_s) + "\r\n");
    EXPECT_EQ(f->rtfEd->toPlainText(),
              u"Subject:  週報\nFrom:   佐藤 <sato@example.jp>\n"
              u"Date:  2026/01/01 10:00\nBody:  一行目\n二行目"_s);
    EXPECT_EQ(editing::EditorModified, -1) << "the new body text counts as an edit";
    EXPECT_TRUE(f->Text5->text().isEmpty()) << "the row is used up";

    // The first press emptied Text5, so a second press without a new row click is refused with the
    // one message.
    QTest::mouseClick(f->Command2, Qt::LeftButton);
    EXPECT_EQ(services->messageTexts(), QStringList{kNoRow});
}

TEST_F(ListWindowActions, ASubjectThatIsNoFileNameInTheFolderWritesNothingAnywhere) {
    const struct {
        const char* name;
        QString subject;
    } cases[] = {
        {"parent folder", u"../x"_s},  {"subfolder", u"a/b"_s},
        {"empty", QString()},          {"dot dot", u".."_s},
        {"backslash", u"..\\..\\x"_s}, {"control character", u"a\u0001b"_s},
    };
    TyakuForm* f = shownMail();
    // With folder "a" in place, "a/b" names a path that could be written. The case then shows that
    // the subject is refused, not that a folder was missing.
    ASSERT_TRUE(QDir(at(u"■TextQuickSave"_s)).mkdir(u"a"_s));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every press uses up the row, so each case clicks again. The click comes before the boxes
        // are filled because it loads the mail's own subject and body into them.
        clickRow(f, 1);
        f->Text7->setText(c.subject);
        f->rtfEd->setPlainText(u"本文"_s);
        services->messages.clear();
        // Taken after all preparation and right before the press, so a difference can only come
        // from the export, wherever under the program folder it wrote.
        const auto before = everyFile();
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        EXPECT_EQ(everyFile(), before);
        ASSERT_EQ(services->messages.size(), 1u);
        EXPECT_EQ(services->messages[0].text, kSaveFailure);
        EXPECT_EQ(services->messages[0].icon, platform::MsgIcon::Information);
        EXPECT_EQ(services->messages[0].title, platform::programTitle());
        EXPECT_FALSE(services->messages[0].question);
        EXPECT_EQ(f->rtfEd->toPlainText(), u"本文"_s) << "the body keeps its text";
        EXPECT_TRUE(f->Text5->text().isEmpty());
    }
}

TEST_F(ListWindowActions, AnExistingFileIsReplacedOnlyAfterYes) {
    TyakuForm* f = shownMail();
    // The name is the subject of the first numbered mail plus ".txt", so the export meets this
    // file without the subject being edited.
    const QString path = exportPath(u"件名1.txt"_s);
    writeBytes(path, "kept");
    f->rtfEd->setPlainText(u"本文"_s);
    services->answers = {false};
    QTest::mouseClick(f->Command2, Qt::LeftButton);
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, u"同名のファイルが既に存在します。上書きしますか？ "_s);
    EXPECT_EQ(services->messages[0].title, u"確認"_s);
    EXPECT_TRUE(services->messages[0].question);
    EXPECT_EQ(readBytes(path), QByteArray("kept"));
    EXPECT_EQ(f->rtfEd->toPlainText(), u"本文"_s);
    // Answering no uses up the row as well, which is why the second half has to click it again.
    EXPECT_TRUE(f->Text5->text().isEmpty());

    clickRow(f, 0);
    // The click has put the stored mail's body back, so the short text is set once more.
    f->rtfEd->setPlainText(u"本文"_s);
    services->answers = {true};
    QTest::mouseClick(f->Command2, Qt::LeftButton);
    EXPECT_EQ(readBytes(path), "Subject:  " + sjis(u"件名1"_s) +
                                   "\r\nFrom:  sender1@example.jp\r\nDate:  2026/01/01 "
                                   "10:00\r\nBody:  " +
                                   sjis(u"本文"_s) + "\r\n");
    EXPECT_TRUE(f->rtfEd->toPlainText().startsWith(u"Subject:  件名1\n"_s));
}

TEST_F(ListWindowActions, WithoutTheExportFolderTheSaveFailsAndTheFolderIsNotMade) {
    ASSERT_TRUE(QDir(at(u"■TextQuickSave"_s)).removeRecursively());
    TyakuForm* f = shownMail();
    f->rtfEd->setPlainText(u"本文"_s);
    QTest::mouseClick(f->Command2, Qt::LeftButton);
    EXPECT_EQ(services->messageTexts(), QStringList{kSaveFailure});
    EXPECT_FALSE(QFileInfo::exists(at(u"■TextQuickSave"_s)));
    EXPECT_EQ(f->rtfEd->toPlainText(), u"本文"_s);
}

// --- The vertical-text viewer ---------------------------------------------------------

TEST_F(ListWindowActions, TheViewerGetsTheBodyAndIsStartedWithoutArguments) {
    TyakuForm* f = shownMail();
    f->rtfEd->setPlainText(u"縦に読む\n二行目"_s);
    QTest::mouseClick(f->Command11, Qt::LeftButton);
    EXPECT_TRUE(services->messages.empty()) << services->messageTexts().join(u'|').toStdString();
    // The text reaches the viewer through this fixed file, not through an argument; it is in the
    // same encoding and with the same line ends as the export, but without the header lines.
    EXPECT_EQ(readBytes(data(u"DATA/Edata/test.txt"_s)),
              sjis(u"縦に読む"_s) + "\r\n" + sjis(u"二行目"_s) + "\r\n");
    ASSERT_EQ(services->starts.size(), 1u);
    EXPECT_EQ(services->starts[0].program, data(u"DATA/Edata/Columbra"_s));
    EXPECT_TRUE(services->starts[0].arguments.isEmpty());
    EXPECT_TRUE(f->Text5->text().isEmpty());

    // Twice in a row: no row, nothing handed over.
    QTest::mouseClick(f->Command11, Qt::LeftButton);
    EXPECT_EQ(services->messageTexts(), QStringList{kNoRow});
    EXPECT_EQ(services->starts.size(), 1u);

    // A new row click hands over the new body alone.
    clickRow(f, 1);
    QTest::mouseClick(f->Command11, Qt::LeftButton);
    // The whole file is compared, so text left over from the first hand-over would fail here.
    EXPECT_EQ(readBytes(data(u"DATA/Edata/test.txt"_s)),
              sjis(u"本文2の一行目"_s) + "\r\n" + sjis(u"二行目"_s) + "\r\n");
    EXPECT_EQ(services->starts.size(), 2u);
}

TEST_F(ListWindowActions, TheHelpEntryShowsTheHelpWindow) {
    TyakuForm* f = shownMail();
    QAction* help = f->menuBar()->findChild<QAction*>(u"mhelp2"_s);
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isEnabled());
    help->trigger();
    ASSERT_TRUE(forms::helpFormExists());
    EXPECT_TRUE(forms::helpForm()->isVisible());
}

TEST_F(ListWindowActions, AViewerThatCannotBeStartedOrFedGivesTheSaveFailure) {
    TyakuForm* f = shownMail();
    services->processStartsSucceed = false;
    QTest::mouseClick(f->Command11, Qt::LeftButton);
    EXPECT_EQ(services->messageTexts(), QStringList{kSaveFailure});
    EXPECT_EQ(services->messages[0].icon, platform::MsgIcon::Information);

    // Starting works again from here on, so the missing folder is the only cause left for the
    // second failure.
    services->processStartsSucceed = true;
    services->messages.clear();
    // Emptied so that the last check concerns the second press alone.
    services->starts.clear();
    ASSERT_TRUE(QDir(data(u"DATA/Edata"_s)).removeRecursively());
    clickRow(f, 0);
    QTest::mouseClick(f->Command11, Qt::LeftButton);
    EXPECT_EQ(services->messageTexts(), QStringList{kSaveFailure});
    EXPECT_TRUE(services->starts.empty()) << "a viewer without its file is not started";
}

// --- The body font --------------------------------------------------------------------

TEST_F(ListWindowActions, TheBodyFontIsSavedWhetherChosenOrCancelled) {
    TyakuForm* f = forms::tyakuForm();
    const QString face = f->rtfEd->font().family();
    // Bold is switched on by the test so that the stored value can be told from a default.
    QFont bold = f->rtfEd->font();
    bold.setBold(true);
    f->rtfEd->setFont(bold);
    // Cancelled: the body keeps its font, and that font is stored.
    QTest::mouseClick(f->Command12, Qt::LeftButton);
    // No font choice has been queued, so the dialog counts as cancelled.
    ASSERT_EQ(services->fontDialogs.size(), 1u);
    EXPECT_TRUE(f->rtfEd->font().bold());
    // In this order the keys hold bold, italic, the point size and the two line effects. The flags
    // are stored as "True" or "False", and the size may have a fraction, as 11.25 does.
    const QStringList keys{u"NAME"_s, u"NAME2"_s, u"NAME3"_s, u"NAME4"_s, u"NAME5"_s};
    auto stored = [&] {
        QStringList values;
        for (const QString& k : keys) values << newIni(k);
        return values;
    };
    EXPECT_EQ(stored(), (QStringList{u"True"_s, u"False"_s, u"11.25"_s, u"False"_s, u"False"_s}));

    // Chosen: size and effects are taken, the face is not.
    QFont chosen(u"Noto Serif CJK JP"_s);
    chosen.setPointSize(14);
    chosen.setItalic(true);
    chosen.setStrikeOut(true);
    chosen.setUnderline(true);
    services->fontChoices = {chosen};
    QTest::mouseClick(f->Command12, Qt::LeftButton);
    EXPECT_EQ(f->rtfEd->font().family(), face);
    EXPECT_EQ(f->rtfEd->font().pointSize(), 14);
    // Bold goes back to "False" because the chosen font is not bold: the choice replaces the old
    // effects and is not added to them.
    EXPECT_EQ(stored(), (QStringList{u"False"_s, u"True"_s, u"14"_s, u"True"_s, u"True"_s}));
    EXPECT_TRUE(services->messages.empty());

    // The next load of the window applies what was stored.
    closeWindow(f);
    // The old window is closed, so this one gets its font from the stored values; f must not be
    // used any more.
    TyakuForm* again = forms::tyakuForm();
    EXPECT_EQ(again->rtfEd->font().pointSize(), 14);
    EXPECT_TRUE(again->rtfEd->font().italic());
    EXPECT_TRUE(again->rtfEd->font().underline());
    EXPECT_FALSE(again->rtfEd->font().bold());
}

TEST_F(ListWindowActions, AFontThatCannotBeStoredIsReported) {
    TyakuForm* f = forms::tyakuForm();
    // The settings file cannot be replaced where a folder stands in its place.
    ASSERT_TRUE(QDir(data(QString())).mkdir(u"newini.ini"_s));
    QTest::mouseClick(f->Command12, Qt::LeftButton);
    ASSERT_EQ(services->messages.size(), 1u);
    // Only the start of the message is fixed here; what follows it is left open.
    EXPECT_TRUE(services->messages[0].text.startsWith(u"本文のフォントを保存できませんでした。"_s));
}

}  // namespace
