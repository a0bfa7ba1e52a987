// The attachment list and the greeting rules without widgets: real files in a fresh
// program folder for the attachments, sequences of box events for the greetings.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "AttachmentList.h"
#include "GreetingPhrases.h"
#include "mail/SmtpSend.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"
#include "support/ReadOnlyFolder.h"

using namespace Qt::StringLiterals;
using testing_support::writeBytes;

namespace {

// Three files whose names are awkward in different ways: a plain one, one with a comma, and one
// with a blank in its folder and a full-width space in its name.
class Attachments : public testing_support::ProgramFolderTest {
  protected:
    void SetUp() override {
        // The base class goes first, because at() gives paths inside the folder it sets up.
        ProgramFolderTest::SetUp();
        QDir().mkpath(at(u"files/添付 資料"_s));
        plain = at(u"files/a.txt"_s);
        comma = at(u"files/見積,最終版.pdf"_s);
        japanese = at(u"files/添付 資料/議事録　第二回.txt"_s);
        for (const QString& p : {plain, comma, japanese}) writeBytes(p, "contents");
    }
    QString plain, comma, japanese;
};

// attach() starts a list and add() extends it. The order of choosing is the order of the paths,
// and a path chosen twice is kept twice.
TEST_F(Attachments, ChosenFilesKeepTheirOrderTitlesAndCommas) {
    compose::AttachmentList list;
    ASSERT_TRUE(list.attach(plain));
    ASSERT_TRUE(list.add(comma));
    ASSERT_TRUE(list.add(japanese));
    // The same file twice is two attachments.
    ASSERT_TRUE(list.add(plain));

    EXPECT_EQ(list.paths(), (QStringList{plain, comma, japanese, plain}));
    // The text joins the paths with commas, and one path has a comma of its own. The text
    // therefore cannot be split back into files, and paths() is the list to work from.
    EXPECT_EQ(list.text(), plain + u',' + comma + u',' + japanese + u',' + plain);
    EXPECT_EQ(list.titles(),
              (QStringList{u"a.txt"_s, u"見積,最終版.pdf"_s, u"議事録　第二回.txt"_s, u"a.txt"_s}));
    // Here the last chosen path is also the first one, since a.txt was added again at the end.
    EXPECT_EQ(list.lastChosen(), plain);
    EXPECT_TRUE(list.checkAll());
}

// Paths and titles are two lists that can differ in length: dropPaths() empties the first and
// leaves the second, while clear() empties both.
TEST_F(Attachments, AttachReplacesThePathsAndAddsARow) {
    compose::AttachmentList list;
    ASSERT_TRUE(list.attach(plain));
    ASSERT_TRUE(list.add(comma));
    // After the paths alone were dropped, as a send or a reply hold leaves them.
    list.dropPaths();
    // isEmpty() goes by the paths, so it is true although two titles are still there.
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.text(), QString());
    EXPECT_EQ(list.titles().size(), 2);

    ASSERT_TRUE(list.attach(japanese));
    // One path but three titles: attach() put the new path in place of the old ones and appended
    // its title to the rows that had stayed.
    EXPECT_EQ(list.paths(), QStringList{japanese});
    EXPECT_EQ(list.titles(),
              (QStringList{u"a.txt"_s, u"見積,最終版.pdf"_s, u"議事録　第二回.txt"_s}));

    list.clear();
    EXPECT_TRUE(list.paths().isEmpty());
    EXPECT_TRUE(list.titles().isEmpty());
    // After clear() the titles begin again too, so paths and titles are back in step with one
    // entry each.
    ASSERT_TRUE(list.attach(comma));
    EXPECT_EQ(list.paths(), QStringList{comma});
    EXPECT_EQ(list.titles(), QStringList{u"見積,最終版.pdf"_s});
}

TEST_F(Attachments, ACancelledDialogChangesNothing) {
    compose::AttachmentList list;
    // An empty path stands for a cancelled dialog. It counts as success, so the caller has no
    // message to show, and it leaves the paths, the titles and the last chosen name alone.
    EXPECT_TRUE(list.attach(QString()));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(list.titles().isEmpty());
    ASSERT_TRUE(list.attach(plain));
    EXPECT_TRUE(list.add(QString()));
    EXPECT_EQ(list.paths(), QStringList{plain});
    EXPECT_EQ(list.titles(), QStringList{u"a.txt"_s});
    EXPECT_EQ(list.lastChosen(), plain);
}

TEST_F(Attachments, FilesThatCannotBeReadAreRefusedWithTheMailLayersWords) {
    const QString missing = at(u"files/ない.txt"_s);
    const QString folder = at(u"files/添付 資料"_s);
    const QString pipe = at(u"files/pipe"_s);
    // Opening a pipe for reading normally waits until someone writes to it. The refusal has to
    // come without such a wait, or this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    // Three ways of not being a readable file: nothing there, a folder, and something that is
    // neither file nor folder.
    for (const QString& path : {missing, folder, pipe}) {
        SCOPED_TRACE(path.toStdString());
        compose::AttachmentList list;
        // A good file goes in first, so that the checks below can show that a refusal leaves the
        // existing list as it was.
        ASSERT_TRUE(list.attach(plain));
        const platform::Status added = list.add(path);
        ASSERT_FALSE(added);
        EXPECT_EQ(added.message(), u"添付ファイルを開けません: "_s + path);
        EXPECT_EQ(list.paths(), QStringList{plain});
        EXPECT_EQ(list.titles(), QStringList{u"a.txt"_s});
        // The dialog starts from the refused name next time.
        EXPECT_EQ(list.lastChosen(), path);

        // attach() replaces the paths only when the new file is accepted. After a refusal the old
        // path is still there.
        const platform::Status attached = list.attach(path);
        ASSERT_FALSE(attached);
        EXPECT_EQ(list.paths(), QStringList{plain});
    }
}

TEST_F(Attachments, AFileWithoutReadRightsIsRefused) {
    // Root reads every file, so the check runs as an ordinary user.
    const QString locked = at(u"files/locked/秘密.txt"_s);
    // The folder and the file have to be made before their rights are taken away below.
    QDir().mkpath(at(u"files/locked"_s));
    writeBytes(locked, "secret");
    testing_support::ReadOnlyFolder passable(at(u"files/locked"_s), root());
    testing_support::setMode(locked, 0000);
    // The list lives and dies in the child process, and only bytes come back from it. The message
    // and the number of paths are therefore packed into one text with a bar between them, and
    // compared here in the parent.
    const std::optional<QByteArray> seen = testing_support::inChildWithoutRoot([&] {
        compose::AttachmentList list;
        const platform::Status st = list.attach(locked);
        return (st ? u"taken"_s : st.message() + u'|' + QString::number(list.paths().size()))
            .toUtf8();
    });
    // Without a value the child gave no answer, and there would be nothing to compare.
    ASSERT_TRUE(seen.has_value());
    // The 0 after the bar says that the refused file did not get into the paths.
    EXPECT_EQ(QString::fromUtf8(*seen), u"添付ファイルを開けません: "_s + locked + u"|0"_s);
}

// checkAll() looks at the files again at the time of the call. Acceptance by attach() or add()
// earlier says nothing about a file removed since.
TEST_F(Attachments, TheSendCheckFindsAFileThatVanishedAfterChoosing) {
    compose::AttachmentList list;
    ASSERT_TRUE(list.attach(plain));
    ASSERT_TRUE(list.add(comma));
    ASSERT_TRUE(list.add(japanese));
    // The middle one of three goes, so the check has to look past the first file, and its message
    // has to name the right one.
    ASSERT_TRUE(QFile::remove(comma));
    const platform::Status st = list.checkAll();
    ASSERT_FALSE(st);
    EXPECT_EQ(st.message(), compose::unreadableAttachmentMessage(comma));
}

// Carries the paths on into a built message, to show that a comma in a file name does not break
// one attachment into two.
TEST_F(Attachments, TheMailLayerTakesThePathsWhole) {
    compose::AttachmentList list;
    ASSERT_TRUE(list.attach(comma));
    ASSERT_TRUE(list.add(japanese));
    mail::OutgoingMail m;
    m.from = u"me@example.com"_s;
    m.to = u"you@example.com"_s;
    m.subject = u"件名"_s;
    m.body = u"本文"_s;
    // The list is passed, not the text joined with commas.
    m.attachments = list.paths();
    const platform::Result<QByteArray> built = mail::buildMessage(m);
    ASSERT_TRUE(built) << built.status().message().toStdString();
    // Two attached parts, the first named with its comma.
    EXPECT_EQ(built.value().count("Content-Disposition: attachment"), 2);

    // The mail layer's refusal reads as the early one, so the user meets one message.
    ASSERT_TRUE(QFile::remove(comma));
    // The same mail is built a second time. It fails now because buildMessage() opens the files
    // when it is called, not when their paths are put into the mail.
    const platform::Result<QByteArray> failed = mail::buildMessage(m);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.status().message(), compose::unreadableAttachmentMessage(comma));
}

// The expected titles hold at most 249 bytes, counted in Shift-JIS and not in characters.
TEST(FileTitle, IsTheNameWithoutItsFolderWithinTheBuffer) {
    const QString longAscii(255, u'x');
    const QString longJapanese(130, u'あ');  // 260 bytes in Shift-JIS
    // 247 bytes of "y" leave room for two more. 漢 fills them to 249, and 字 would need 251, so it
    // is dropped.
    const QString mixed = QString(247, u'y') + u"漢字"_s;
    struct Case {
        QString path;
        QString title;
    } cases[] = {
        {u"/home/u/a.txt"_s, u"a.txt"_s},
        {u"/home/u/見積,最終版.pdf"_s, u"見積,最終版.pdf"_s},
        {u"/home/u/添付 資料/議事録　第二回.txt"_s, u"議事録　第二回.txt"_s},
        {u"/home/u/no-extension"_s, u"no-extension"_s},
        {u"/home/u/"_s + longAscii, QString(249, u'x')},
        {u"/home/u/"_s + longJapanese, QString(124, u'あ')},
        // A double-byte character that would cross the end is left out whole.
        {u"/home/u/"_s + mixed, QString(247, u'y') + u'漢'},
    };
    // 255 "x" come back as 249. Of 130 あ, 124 stay: they take 248 bytes, and one more would make
    // 250.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(compose::fileTitle(c.path), c.title);
    }
}

// What the body holds after a sequence of greeting-box events.
struct Step {
    // FocusIn and FocusOut are told to the rules, and Choose is a pick from the phrases. Type
    // changes the text in the box and WriteBody the mail's body, both without the rules hearing of
    // it.
    enum Kind { FocusIn, Type, Choose, FocusOut, WriteBody } kind;
    QString text;
};

TEST(Greetings, ThePhrasesInTheirOrder) {
    const QStringList& p = compose::GreetingPhrases::phrases();
    ASSERT_EQ(p.size(), 8);
    EXPECT_EQ(p.front(), u"御社益々ご清祥の事とお慶び申し上げます。"_s);
    // Index 3 is the fourth phrase, the one the cases of the next test choose.
    EXPECT_EQ(p.at(3), u"いつもお世話になっております。"_s);
    EXPECT_EQ(p.back(), u"こんにちわ。お変わりなく、お元気ですか？"_s);
}

// Each case replays its events and compares the final body and how often the box wrote to it. The
// count matters because writing the same phrase twice would leave the same body and go unnoticed.
TEST(Greetings, BodyAfterBoxEvents) {
    // Taken from the list itself, so the cases hold whatever wording the fourth phrase has.
    const QString fourth = compose::GreetingPhrases::phrases().at(3);
    const QString threeLines = u"一行目\n二行目\n三行目"_s;
    struct Case {
        const char* name;
        QString body;
        std::vector<Step> steps;
        QString expected;
        int writes;
    } cases[] = {
        {"a choice replaces a body of three lines",
         threeLines,
         {{Step::FocusIn, {}}, {Step::Choose, fourth}},
         fourth,
         1},
        {"an own text typed and left becomes the body",
         threeLines,
         {{Step::FocusIn, {}}, {Step::Type, u"よろしくお願いします。"_s}, {Step::FocusOut, {}}},
         u"よろしくお願いします。"_s,
         1},
        {"leaving after a choice does not write it again",
         {},
         {{Step::FocusIn, {}}, {Step::Choose, fourth}, {Step::FocusOut, {}}},
         fourth,
         1},
        {"passing through the box keeps what was written after a choice",
         {},
         {{Step::FocusIn, {}},
          {Step::Choose, fourth},
          {Step::FocusOut, {}},
          {Step::WriteBody, fourth + u"\n続きの行"_s},
          {Step::FocusIn, {}},
          {Step::FocusOut, {}}},
         fourth + u"\n続きの行"_s,
         1},
        {"passing through right after opening keeps the body",
         threeLines,
         {{Step::FocusIn, {}}, {Step::FocusOut, {}}},
         threeLines,
         0},
        {"typing and undoing the typing changes nothing",
         threeLines,
         {{Step::FocusIn, {}}, {Step::Type, u"x"_s}, {Step::Type, {}}, {Step::FocusOut, {}}},
         threeLines,
         0},
        {"emptying a chosen phrase in the box empties the body",
         {},
         {{Step::FocusIn, {}},
          {Step::Choose, fourth},
          {Step::FocusOut, {}},
          {Step::WriteBody, u"書いた本文"_s},
          {Step::FocusIn, {}},
          {Step::Type, {}},
          {Step::FocusOut, {}}},
         QString(),
         2},
        {"typing after a choice and leaving writes the typed text",
         {},
         {{Step::FocusIn, {}},
          {Step::Choose, fourth},
          {Step::Type, fourth + u"よろしく"_s},
          {Step::FocusOut, {}}},
         fourth + u"よろしく"_s,
         2},
    };
    // The cases together ask that leaving the box writes only if its text differs from what it was
    // at focus-in or at the last choice. A phrase chosen and left gives one write; the phrase
    // chosen, extended and left gives two.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New rules for every case, since they remember the box text between events.
        compose::GreetingPhrases rules;
        QString box;
        QString body = c.body;
        int writes = 0;
        for (const Step& s : c.steps) {
            switch (s.kind) {
                case Step::FocusIn:
                    rules.focusIn(box);
                    break;
                case Step::Type:
                    // The text of the step replaces the whole box, it is not appended. A case that
                    // types on after a choice therefore gives the phrase and the addition
                    // together.
                    box = s.text;
                    break;
                case Step::Choose:
                    box = s.text;
                    // A choice writes to the body at once, whatever the body held, and does not
                    // wait for the focus to leave.
                    body = rules.chosen(box);
                    ++writes;
                    break;
                case Step::FocusOut:
                    // No value means the body is left alone. An empty text is a value: a chosen
                    // phrase deleted in the box empties the body, and it counts as a write.
                    if (const std::optional<QString> b = rules.focusOut(box)) {
                        body = *b;
                        ++writes;
                    }
                    break;
                case Step::WriteBody:
                    // Not counted, because this is the user writing in the body. Passing through
                    // the box later must not undo it.
                    body = s.text;
                    break;
            }
        }
        EXPECT_EQ(body, c.expected);
        EXPECT_EQ(writes, c.writes);
    }
}

}  // namespace
