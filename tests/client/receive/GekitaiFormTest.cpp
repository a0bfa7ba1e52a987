// The nuisance keyword window, driven through its real widgets against a real keyword file.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "GekitaiForm.h"
#include "MainForm.h"
#include "Sorting.h"
#include "client/main/ClientTest.h"
#include "forms/Twips.h"
#include "support/Bytes.h"
#include "support/Hover.h"
#include "text/Cp932.h"

using namespace Qt::StringLiterals;
using forms::pxToTwips;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

const QString kText1Help =
    u"登録は１件につき全角で１００文字（半角では２００文字）、件数は無制限に登録できます。"
    u"登録した文字を送信してきたメールアドレス、件名から検索し、あなたの目に触れることなく"
    u"削除します。"_s;
// Differs from kText1Help by one character, 件名内から against 件名から. Keep the two apart: the hover test
// compares the whole text to tell which control's help is showing.
const QString kCommand1Help =
    u"登録は１件につき全角で１００文字（半角では２００文字）、件数は無制限に登録できます。"
    u"登録した文字を送信してきたメールアドレス、件名内から検索し、あなたの目に触れることなく"
    u"削除します。"_s;
const QString kCommand2Help =
    u"不要になったキーワードを削除します。リストでデータを選択し、このボタンをクリックして"
    u"下さい。"_s;
const QString kDeleteQuestion = u"選択された（行、青色）データを削除します。よろしいですか"_s;

// Builds the expected bytes of one record, 204 in all: CR LF, the bytes 1 and 0, then the keyword
// in CP932 padded with spaces to 200 bytes.
QByteArray record(const QString& keyword) {
    return sorting::makeSpamKeywordRecord(text::encodeCp932(keyword));
}

QRect twipsOf(const QRect& px) {
    return {pxToTwips(px.x()), pxToTwips(px.y()), pxToTwips(px.width()), pxToTwips(px.height())};
}

// Keeps the order of the list, which the tests compare with the order of the records in the file.
QStringList rows(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

class KeywordWindow : public testing_support::ClientTest {
  protected:
    QString keywordPath() const { return data(u"kvldata50.data"_s); }

    // The window, shown, as the main window's menu entry opens it.
    GekitaiForm* open() {
        // The accessor returns a hidden window, so it has to be shown, and exposed, before the
        // tests send mouse clicks and keys to its controls. Tests that prepare the keyword file
        // for the first listing write it before calling this.
        GekitaiForm* f = forms::gekitaiForm();
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        return f;
    }

    static void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    // The row must exist and be in view, since the click goes to the centre of its rectangle. A
    // failed ASSERT leaves this helper alone; the calling test carries on.
    static void selectRow(GekitaiForm* f, int row) {
        QListWidget* list = f->List1;
        // An item view receives its mouse events on the viewport, and visualItemRect() is in the
        // viewport's coordinates, so the click is sent there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
        ASSERT_EQ(list->selectedItems().size(), 1);
        ASSERT_EQ(list->row(list->selectedItems().front()), row);
    }

    // Registers a keyword as the user does: typed (or pasted) into the box, then 登録.
    static void registerKeyword(GekitaiForm* f, const QString& keyword) {
        // Replaces whatever the box held and needs no input method for Japanese text. The box's
        // limit of 200 characters applies to this path too.
        f->Text1->setPlainText(keyword);
        click(f->Command1);
    }
};

TEST_F(KeywordWindow, CaptionSizeAndControlsAreAsDesigned) {
    GekitaiForm* f = forms::gekitaiForm();
    EXPECT_FALSE(f->isVisible()) << "the accessor gives the window hidden";
    EXPECT_EQ(f->windowTitle(), u"Spam/迷惑メール撃退"_s);
    EXPECT_EQ(pxToTwips(f->width()), 7290);
    EXPECT_EQ(pxToTwips(f->height()), 5160);
    EXPECT_EQ(f->minimumSize(), f->maximumSize()) << "the user cannot resize it";

    EXPECT_EQ(f->Label2->text(), u"撃退用キーワードの登録"_s);
    EXPECT_EQ(f->Command1->text(), u"登録"_s);
    EXPECT_EQ(f->Command2->text(), u"削除"_s);
    EXPECT_EQ(f->Command2->palette().color(QPalette::Button), QColor(255, 0, 0));
    EXPECT_EQ(f->List1->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(f->List1->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(twipsOf(f->Text1->geometry()), QRect(120, 360, 5535, 270));
    EXPECT_EQ(twipsOf(f->Command1->geometry()), QRect(5760, 360, 615, 255));
    EXPECT_EQ(twipsOf(f->Command2->geometry()), QRect(6480, 360, 615, 255));
    EXPECT_EQ(twipsOf(f->List1->geometry()), QRect(120, 720, 7095, 4350));
    EXPECT_EQ(pxToTwips(f->Text2->x()), 840);
    EXPECT_EQ(pxToTwips(f->Text2->width()), 5655);
    EXPECT_EQ(pxToTwips(f->Text2->height()), 1215);
    EXPECT_TRUE(f->Text2->toPlainText().isEmpty());
    EXPECT_TRUE(f->Text2->isHidden()) << "no help before the pointer comes";

    // A fresh program folder: an empty list over a keyword file created empty.
    EXPECT_EQ(f->List1->count(), 0);
    // Existence is checked first because QFile::size() also gives 0 for a file that is not there.
    ASSERT_TRUE(QFile::exists(keywordPath()));
    EXPECT_EQ(QFile(keywordPath()).size(), 0);
    EXPECT_TRUE(services->messages.empty());
}

TEST_F(KeywordWindow, TheListShowsEveryWholeRecordWithoutItsPadding) {
    QByteArray marked = record(u"marked"_s);
    marked[2] = 0;  // marked for removal: still in the file, so still shown
    QByteArray withNul = record(u"ab"_s);
    // The keyword starts at byte 4, so 'a' and 'b' are bytes 4 and 5 and the NUL comes right after
    // them. The row must read "ab": the 'z' behind the NUL is not shown.
    withNul[6] = '\0';
    withNul[7] = 'z';
    // Leading spaces belong to the keyword and trailing ones count as padding, so a record of
    // spaces alone still takes a row, with empty text. That keeps row numbers in step with
    // records. The last piece has 150 of its 204 bytes and must give no row.
    writeBytes(keywordPath(), record(u"セール"_s) + record(u"  spaced  "_s) + record(u"   "_s) +
                                  marked + withNul + record(u"partial"_s).first(150));
    GekitaiForm* f = forms::gekitaiForm();
    EXPECT_EQ(rows(f->List1),
              (QStringList{u"セール"_s, u"  spaced"_s, QString(), u"marked"_s, u"ab"_s}));
}

TEST_F(KeywordWindow, RegisteringWritesOneRecordAndEmptiesTheBox) {
    GekitaiForm* f = open();
    QTest::keyClicks(f->Text1, u"abc"_s);
    click(f->Command1);

    // The bytes are spelled out here instead of using record(), so that the layout is checked
    // independently of the function that builds it: 4 + 3 + 197 = 204.
    EXPECT_EQ(readBytes(keywordPath()),
              QByteArray("\r\n\x01\x00", 4) + "abc" + QByteArray(197, ' '));
    EXPECT_EQ(rows(f->List1), QStringList{u"abc"_s});
    EXPECT_TRUE(f->Text1->toPlainText().isEmpty());
    EXPECT_TRUE(services->messages.empty());

    // The next one goes after it, in the order of registration; duplicates are kept.
    registerKeyword(f, u"出会い"_s);
    registerKeyword(f, u"abc"_s);
    EXPECT_EQ(readBytes(keywordPath()), record(u"abc"_s) + record(u"出会い"_s) + record(u"abc"_s));
    EXPECT_EQ(rows(f->List1), (QStringList{u"abc"_s, u"出会い"_s, u"abc"_s}));
}

TEST_F(KeywordWindow, LongKeywordsAreCutToTheFieldOnACharacterBoundary) {
    struct Case {
        const char* name;
        QString typed;
        QString stored;
    };
    // The field holds 200 bytes and 迷 takes two in CP932, so 100 of them fill it. After "x", 99 of
    // them reach byte 199; the next would need bytes 200 and 201, so it is left out whole and one
    // space fills the field. Each input is at most 200 characters, so the cut comes from the
    // record and not from the box.
    const Case cases[] = {
        {"200 half-width, whole", QString(200, u'x'), QString(200, u'x')},
        {"150 full-width, the first 100", QString(150, u'迷'), QString(100, u'迷')},
        {"a full-width character across the end is left out", u"x"_s + QString(120, u'迷'),
         u"x"_s + QString(99, u'迷')},
    };
    GekitaiForm* f = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file. The list must then show the new keyword alone, which
        // also proves that the rows follow the file and do not pile up from earlier cases.
        QFile::remove(keywordPath());
        registerKeyword(f, c.typed);
        const QByteArray stored = text::encodeCp932(c.stored);
        EXPECT_EQ(readBytes(keywordPath()),
                  QByteArray("\r\n\x01\x00", 4) + stored + QByteArray(200 - stored.size(), ' '));
        EXPECT_EQ(rows(f->List1), QStringList{c.stored});
    }
}

TEST_F(KeywordWindow, TheBoxTakesAtMost200Characters) {
    GekitaiForm* f = open();
    f->Text1->setPlainText(QString(250, u'a'));
    EXPECT_EQ(f->Text1->toPlainText(), QString(200, u'a'));

    // Typing at the end of a full box adds nothing.
    f->Text1->moveCursor(QTextCursor::End);
    QTest::keyClicks(f->Text1, u"zz"_s);
    EXPECT_EQ(f->Text1->toPlainText(), QString(200, u'a'));

    // A paste into the middle keeps the text around it and drops what does not fit.
    f->Text1->setPlainText(QString(95, u'a') + QString(100, u'b'));
    // The cursor made here is a separate one. Moving it has no effect on the box until
    // setTextCursor() hands it back.
    QTextCursor at(f->Text1->document());
    at.setPosition(95);
    f->Text1->setTextCursor(at);
    QGuiApplication::clipboard()->setText(u"0123456789"_s);
    f->Text1->paste();
    // The box held 95 + 100 = 195 characters, so five of the ten pasted ones fit. They are the
    // first five, and the b's behind them are not pushed out.
    EXPECT_EQ(f->Text1->toPlainText(), QString(95, u'a') + u"01234"_s + QString(100, u'b'));
}

TEST_F(KeywordWindow, DeletingWithYesRemovesTheSelectedRecord) {
    writeBytes(keywordPath(), record(u"first"_s) + record(u"second"_s) + record(u"third"_s));
    GekitaiForm* f = open();
    selectRow(f, 0);
    // The answer to the confirmation must be queued before the click, because the question is
    // asked while the click is being handled.
    services->answers = {true};
    click(f->Command2);

    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].text, kDeleteQuestion);
    EXPECT_EQ(services->messages[0].title, u"確認"_s);
    EXPECT_TRUE(services->messages[0].question);
    EXPECT_EQ(readBytes(keywordPath()), record(u"second"_s) + record(u"third"_s));
    EXPECT_EQ(rows(f->List1), (QStringList{u"second"_s, u"third"_s}));
    EXPECT_FALSE(QFile::exists(data(u"KVLDATA50.TMP"_s)));

    // The row's index, not its text, names the record: the last of two equal ones goes.
    registerKeyword(f, u"second"_s);
    // The file now holds second, third, second. Removing row 2 leaves second, third; a search by
    // text would have taken the first match and left third, second.
    selectRow(f, 2);
    services->answers = {true};
    click(f->Command2);
    EXPECT_EQ(readBytes(keywordPath()), record(u"second"_s) + record(u"third"_s));
}

TEST_F(KeywordWindow, TwoKeywordsThenDeletingTheFirstLeavesTheSecondAsRecordOne) {
    GekitaiForm* f = open();
    registerKeyword(f, u"abc"_s);
    registerKeyword(f, u"xyz"_s);
    selectRow(f, 0);
    services->answers = {true};
    click(f->Command2);
    const QByteArray bytes = readBytes(keywordPath());
    // 204 bytes is exactly one record, so the deleted one is really gone from the file and not
    // just marked.
    EXPECT_EQ(bytes.size(), 204);
    EXPECT_EQ(bytes, record(u"xyz"_s));
}

TEST_F(KeywordWindow, AnsweringNoChangesNothingAndClearsTheSelection) {
    const QByteArray before = record(u"abc"_s) + record(u"xyz"_s);
    writeBytes(keywordPath(), before);
    GekitaiForm* f = open();
    selectRow(f, 1);
    services->answers = {false};
    click(f->Command2);

    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_TRUE(services->messages[0].question);
    EXPECT_EQ(readBytes(keywordPath()), before);
    EXPECT_EQ(rows(f->List1), (QStringList{u"abc"_s, u"xyz"_s}));
    // With nothing selected, another click on 削除 cannot reach the same row until the user selects
    // it again.
    EXPECT_TRUE(f->List1->selectedItems().isEmpty());
}

TEST_F(KeywordWindow, RefusalsShowTheirMessageAndWriteNothing) {
    const QByteArray before = record(u"abc"_s);
    struct Case {
        const char* name;
        // An empty box serves two cases, told apart by deleteInstead.
        QString typed;  // what the box holds when 登録 is clicked; none: 削除 without a row
        bool deleteInstead;
        QString message;  // the whole message, or the characters it names
        platform::MsgIcon icon;
    };
    const Case cases[] = {
        {"an empty keyword", QString(), false, u"キーワードが入力されていません。"_s,
         platform::MsgIcon::None},
        {"delete without a selection", QString(), true, u"データが選択されていません。"_s,
         platform::MsgIcon::None},
        {"Korean", u"안녕하세요"_s, false, u"안녕하세요"_s, platform::MsgIcon::Exclamation},
        {"an emoji among CP932 characters", u"セール😀セール"_s, false, u"😀"_s,
         platform::MsgIcon::Exclamation},
    };
    GekitaiForm* f = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // File and message log are reset for each case, so the single message and the unchanged
        // bytes checked below belong to this case alone.
        writeBytes(keywordPath(), before);
        services->messages.clear();
        f->Text1->setPlainText(c.typed);
        click(c.deleteInstead ? f->Command2 : f->Command1);

        ASSERT_EQ(services->messages.size(), 1u);
        const testing_support::RecordedMessage& m = services->messages[0];
        EXPECT_FALSE(m.question);
        EXPECT_EQ(m.icon, c.icon);
        // The plain refusals have a fixed text and are compared whole. The others name the
        // characters that CP932 cannot hold, so the check looks for those characters and for the
        // phrase about them.
        if (c.icon == platform::MsgIcon::None) {
            EXPECT_EQ(m.text, c.message);
        } else {
            EXPECT_TRUE(m.text.contains(c.message)) << m.text.toStdString();
            EXPECT_TRUE(m.text.contains(u"登録できない文字"_s)) << m.text.toStdString();
        }
        EXPECT_EQ(readBytes(keywordPath()), before);
        EXPECT_EQ(f->Text1->toPlainText(), c.typed) << "the text stays for the user to mend";
    }
}

TEST_F(KeywordWindow, AFullFileTakesNoMoreKeywords) {
    // Filled to exactly the limit, so the very next registration is the one that must be refused.
    const QByteArray full = record(u"k"_s).repeated(records::kMaxRecords);
    writeBytes(keywordPath(), full);
    GekitaiForm* f = open();
    EXPECT_EQ(f->List1->count(), records::kMaxRecords);
    registerKeyword(f, u"one more"_s);

    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_TRUE(services->messages[0].text.contains(u"これ以上記録できません"_s))
        << services->messages[0].text.toStdString();
    EXPECT_EQ(readBytes(keywordPath()), full);
    EXPECT_EQ(f->Text1->toPlainText(), u"one more"_s);
}

TEST_F(KeywordWindow, AFailedCompactionIsReportedAndKeepsTheKeyword) {
    const QByteArray before = record(u"abc"_s) + record(u"xyz"_s);
    writeBytes(keywordPath(), before);
    // The temporary file cannot be made where a folder of its name stands.
    ASSERT_TRUE(QDir(data(QString())).mkdir(u"KVLDATA50.TMP"_s));
    GekitaiForm* f = open();
    selectRow(f, 0);
    services->answers = {true};
    click(f->Command2);

    // The first message is the confirmation, the second the report of the failure, which must name
    // the temporary file.
    ASSERT_EQ(services->messages.size(), 2u);
    EXPECT_TRUE(services->messages[1].text.contains(u"KVLDATA50.TMP"_s))
        << services->messages[1].text.toStdString();
    EXPECT_EQ(services->messages[1].icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(readBytes(keywordPath()), before) << "the file is as it was";
    EXPECT_EQ(rows(f->List1), (QStringList{u"abc"_s, u"xyz"_s}));

    // A later delete removes its own keyword alone.
    ASSERT_TRUE(QDir(data(QString())).rmdir(u"KVLDATA50.TMP"_s));
    selectRow(f, 1);
    services->answers = {true};
    click(f->Command2);
    // The record of the failed attempt must not stay marked for removal: if it did, this second
    // compaction could take "abc" away along with "xyz".
    EXPECT_EQ(readBytes(keywordPath()), record(u"abc"_s));
    EXPECT_EQ(rows(f->List1), QStringList{u"abc"_s});
}

using testing_support::hover;

TEST_F(KeywordWindow, HoverHelpFollowsThePointer) {
    // Ticked before the keyword window opens, since the help box's place, checked right after
    // opening, depends on this switch.
    forms::mainForm()->Check1->setChecked(true);
    GekitaiForm* f = open();
    EXPECT_EQ(pxToTwips(f->Text2->y()), 3480);

    struct Step {
        const char* over;
        QWidget* control;
        QPoint at;
        QString help;  // empty: the box is hidden
    };
    // The order matters. 削除 follows 登録 directly, so the text has to change while the box is
    // already showing; the other steps alternate between showing and hiding it. The last point
    // lies in the narrow gap between the buttons, which end at 6375 and start at 6480 twips.
    const Step steps[] = {
        {"the keyword box", f->Text1, {}, kText1Help},
        {"the background", f, QPoint(f->width() - 3, f->height() - 3), QString()},
        {"登録", f->Command1, {}, kCommand1Help},
        {"削除", f->Command2, {}, kCommand2Help},
        {"the list", f->List1, QPoint(20, 20), QString()},
        {"登録 again", f->Command1, {}, kCommand1Help},
        {"the gap between the buttons", f, QPoint(f->Command2->x() - 2, f->Command2->y() + 5),
         QString()},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.over);
        hover(s.control, s.at);
        EXPECT_EQ(f->Text2->isVisible(), !s.help.isEmpty());
        // While the box is hidden its text is left unchecked, because only its visibility matters
        // then.
        if (!s.help.isEmpty()) {
            EXPECT_EQ(f->Text2->toPlainText(), s.help);
        }
    }
}

TEST_F(KeywordWindow, WithoutTheHelpSwitchTheHelpBoxStaysOffTheWindow) {
    // Unticked on the main window, or no main window at all.
    for (const bool mainWindow : {true, false}) {
        SCOPED_TRACE(mainWindow ? "switch off" : "no main window");
        if (mainWindow) forms::mainForm()->Check1->setChecked(false);
        GekitaiForm* f = open();
        // The box is 1215 twips high, so at -6000 it ends well above the window's top edge. It is
        // kept out of sight by its place, not by being hidden.
        EXPECT_EQ(pxToTwips(f->Text2->y()), -6000);
        hover(f->Command2);
        EXPECT_EQ(f->Text2->toPlainText(), kCommand2Help) << "the text changes unseen";
        EXPECT_FALSE(f->rect().intersects(f->Text2->geometry()));
        // Unloading makes the next pass open the window afresh, so that it places the help box
        // again under the new condition.
        ASSERT_TRUE(f->unloadForm());
        if (mainWindow) delete forms::mainForm();
    }
}

}  // namespace
