// The Cc and subject record layouts and the subject registry, without widgets: real
// files in a fresh program folder, expected bytes spelled out here.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "CcRecord.h"
#include "SubjectRecord.h"
#include "SubjectRegistry.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"

using namespace Qt::StringLiterals;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

// 山田 and 会議のお知らせ in CP932.
const QByteArray kYamada("\x8e\x52\x93\x63");
// Seven characters of two bytes each; first(2) is the single character 会, which the cutting tests
// repeat.
const QByteArray kKaigi("\x89\xef\x8b\x63\x82\xcc\x82\xa8\x92\x6d\x82\xe7\x82\xb9");

// Fills up with blanks to width. The bytes must not be longer than that: nothing is cut here, so
// an expected value that is too long would come out too long.
QByteArray padded(const QByteArray& bytes, int width) {
    return bytes + QByteArray(width - bytes.size(), ' ');
}
// One Cc record: 2 + 90 = 92 bytes. The length is passed explicitly because the prefix ends in a
// zero byte, at which a plain literal would stop.
QByteArray ccBytes(const QByteArray& address) {
    return QByteArray("\x01\x00", 2) + padded(address, 90);
}
// One subject record: 4 + 200 = 204 bytes, again with an explicit length for the zero byte.
QByteArray subjectBytes(const QByteArray& subject) {
    return QByteArray("\r\n\x01\x00", 4) + padded(subject, 200);
}

class Records : public testing_support::ProgramFolderTest {};

TEST_F(Records, CcRecordBytes) {
    struct Case {
        const char* name;
        QString address;
        QByteArray field;
    };
    // The field is measured in CP932 bytes, not characters. In the last case 89 single bytes and 山
    // would need 91, so 山 is dropped whole and byte 90 stays a blank.
    const Case cases[] = {
        {"Japanese, blanks trimmed", u"  山田 <yamada@example.jp>  "_s,
         kYamada + " <yamada@example.jp>"},
        {"full-width blank kept", u"\u3000a@b.jp"_s, QByteArray("\x81\x40") + "a@b.jp"},
        {"empty", QString(), QByteArray()},
        {"90 bytes exactly", QString(90, u'x'), QByteArray(90, 'x')},
        {"a double-byte character across the end is left out", QString(89, u'x') + u"山"_s,
         QByteArray(89, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asserted first, because the next line dereferences the result.
        ASSERT_TRUE(stores::makeCcRecord(c.address));
        EXPECT_EQ(*stores::makeCcRecord(c.address), ccBytes(c.field));
    }
    EXPECT_FALSE(stores::makeCcRecord(u"김@example.kr"_s)) << "no CP932 form";
}

TEST_F(Records, CcFileAppendsInOrderAndClearsToEmpty) {
    const QString path = data(u"kvldata100.data"_s);
    for (const QString& a : {u"a@example.jp"_s, u"山田@example.jp"_s, u"c@example.jp"_s}) {
        const platform::Result<int> n = stores::WriteCcRecord(a);
        ASSERT_TRUE(n) << n.status().message().toStdString();
    }
    // Records follow each other without a separator, so record n starts at byte (n - 1) * 92.
    EXPECT_EQ(readBytes(path),
              ccBytes("a@example.jp") + ccBytes(kYamada + "@example.jp") + ccBytes("c@example.jp"));
    ASSERT_TRUE(stores::readCcAddresses());
    EXPECT_EQ(stores::readCcAddresses().value(),
              (QStringList{u"a@example.jp"_s, u"山田@example.jp"_s, u"c@example.jp"_s}));

    const platform::Result<int> refused = stores::WriteCcRecord(u"😀@example.jp"_s);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.status().message().contains(u"😀"_s));
    EXPECT_EQ(readBytes(path).size(), 3 * 92) << "nothing written for a refused address";

    // A torn piece from an interrupted write goes with the clear too.
    writeBytes(path, readBytes(path) + "xyz");
    ASSERT_TRUE(stores::clearCcFile());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QFile(path).size(), 0);
    // The clear must not leave its temporary file beside the store.
    EXPECT_FALSE(QFile::exists(data(u"KVLDATA100.TMP"_s)));
    ASSERT_TRUE(stores::WriteCcRecord(u"d@example.jp"_s));
    EXPECT_EQ(readBytes(path), ccBytes("d@example.jp")) << "the next addition is record 1";

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(stores::clearCcFile()) << "a missing file clears to an empty one";
    EXPECT_EQ(QFile(path).size(), 0);
}

TEST_F(Records, SubjectRecordBytes) {
    ASSERT_TRUE(stores::makeSubjectRecord(u" 会議のお知らせ "_s));
    EXPECT_EQ(*stores::makeSubjectRecord(u" 会議のお知らせ "_s), subjectBytes(kKaigi));
    const QString long_ = QString(150, u'会');
    // 150 characters are 300 bytes; the 200-byte field holds the first 100.
    EXPECT_EQ(*stores::makeSubjectRecord(long_), subjectBytes(kKaigi.first(2).repeated(100)));
    // The single-byte x shifts the pairs: 1 + 99 * 2 = 199 bytes, and since half a character is
    // never stored, the last byte is a blank.
    EXPECT_EQ(*stores::makeSubjectRecord(u"x"_s + long_),
              subjectBytes("x" + kKaigi.first(2).repeated(99)));
    EXPECT_FALSE(stores::makeSubjectRecord(u"件名😀"_s));
}

// The new top left is the drop point less the press point, on each axis: 3000 - 100 = 2900. It is
// not clamped to the window, so 150 - 600 gives -450, and 100 - 7.5 = 92.5 rounds to 93.
TEST(ListDrag, ThePointPressedLandsOnTheDropPoint) {
    struct Case {
        const char* name;
        QPointF press;  // twips, in the list
        QPointF drop;   // twips, in the window
        QPoint left_top;
    };
    const Case cases[] = {
        {"100 right of the left edge, dropped at 3000", {100, 0}, {3000, 0}, {2900, 0}},
        {"both axes", {100, 45}, {3000, 1500}, {2900, 1455}},
        {"pressed at the corner", {0, 0}, {1200, 800}, {1200, 800}},
        {"past the window's top left", {600, 300}, {150, 90}, {-450, -210}},
        {"halves round to whole twips", {7.5, 0.25}, {100, 100}, {93, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compose::movedListPosition(c.press, c.drop), c.left_top);
    }
}

class Registry : public testing_support::ProgramFolderTest {
  protected:
    QString path() const { return at(u"Subject/kvldata12.data"_s); }
    // Writes the subject file directly, past the registry, so it has to run before
    // LoadSubjectList. Each subject needs a CP932 form, as the record is dereferenced unchecked.
    void seed(const QStringList& subjects) {
        QByteArray bytes;
        for (const QString& s : subjects) bytes += *stores::makeSubjectRecord(s);
        writeBytes(path(), bytes);
    }
    // Trimmed rows, as the pick gives them back.
    static QStringList trimmed(const QStringList& rows) {
        QStringList out;
        for (const QString& r : rows) out << QString(r).remove(QRegularExpression(u" +$"_s));
        return out;
    }
    // Picks a row as a press on it does.
    static std::optional<QString> pick(compose::SubjectRegistry& r, int row) {
        r.setSelectedRow(row);
        return r.PickSubject({100, 45}).subject;
    }
};

TEST_F(Registry, AMissingFolderAndFileReadAsAnEmptyRegistry) {
    ASSERT_TRUE(QDir(at(u"Subject"_s)).removeRecursively());
    compose::SubjectRegistry r;
    // Loading creates the missing folder and an empty file, and counts as a success.
    ASSERT_TRUE(r.LoadSubjectList());
    EXPECT_TRUE(r.rows().isEmpty());
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_EQ(QFile(path()).size(), 0);

    // RegisterSubject returns a notice when it refuses, so an empty result means that the subject
    // was stored.
    EXPECT_FALSE(r.RegisterSubject(u"週末の予定"_s));
    EXPECT_EQ(readBytes(path()), *stores::makeSubjectRecord(u"週末の予定"_s));
    ASSERT_EQ(r.rows().size(), 1);
    // The five characters take 10 of the 200 bytes and leave 190 blanks, so the row has 195
    // characters.
    EXPECT_EQ(r.rows()[0].size(), 200 - 5) << "rows show the field with its padding";
    // Rows count from 0, records from 1.
    EXPECT_EQ(r.recordOfRow(0), 1);
}

TEST_F(Registry, RegisterAppendsInOrderAndRefusals) {
    seed({u"一"_s});
    compose::SubjectRegistry r;
    ASSERT_TRUE(r.LoadSubjectList());
    EXPECT_FALSE(r.RegisterSubject(u" 二 "_s));
    EXPECT_FALSE(r.RegisterSubject(u"一"_s)) << "duplicates are kept";
    EXPECT_FALSE(r.RegisterSubject(u"   "_s)) << "blanks only pass as an empty subject";
    EXPECT_EQ(trimmed(r.rows()), (QStringList{u"一"_s, u"二"_s, u"一"_s, QString()}));
    EXPECT_EQ(r.recordOfRow(3), 4);
    // A row beyond the last one has record number 0, which no real record uses.
    EXPECT_EQ(r.recordOfRow(4), 0);

    const QByteArray before = readBytes(path());
    // An empty subject is refused, while the three blanks above went in: the check looks at the
    // text before it is trimmed.
    const std::optional<compose::Notice> empty = r.RegisterSubject(QString());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text, u"件名が空白です。保存出来ません。"_s);
    EXPECT_EQ(empty->icon, compose::NoticeIcon::Information);
    const std::optional<compose::Notice> refused = r.RegisterSubject(u"件名😀"_s);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->text.contains(u"😀"_s));
    EXPECT_EQ(refused->icon, compose::NoticeIcon::Exclamation);
    EXPECT_EQ(readBytes(path()), before);
}

TEST_F(Registry, PickGivesTheSubjectTrimmedAndKeepsThePressPoint) {
    seed({u"会議のお知らせ"_s, QString(150, u'会')});
    compose::SubjectRegistry r;
    ASSERT_TRUE(r.LoadSubjectList());
    EXPECT_EQ(pick(r, 0), u"会議のお知らせ"_s);
    EXPECT_EQ(pick(r, 1), QString(100, u'会')) << "picks back cut at 200 bytes";
    EXPECT_EQ(r.pressPoint(), QPointF(100, 45));
    EXPECT_TRUE(r.pickFlag());

    // No row selected: the notice, and the pick flag set all the same.
    compose::SubjectRegistry fresh;
    ASSERT_TRUE(fresh.LoadSubjectList());
    const compose::SubjectRegistry::Pick none = fresh.PickSubject({0, 0});
    EXPECT_FALSE(none.subject);
    ASSERT_TRUE(none.notice);
    EXPECT_EQ(none.notice->text, u"データが選択されていません"_s);
    EXPECT_EQ(none.notice->icon, compose::NoticeIcon::Exclamation);
    EXPECT_TRUE(fresh.pickFlag());
}

TEST_F(Registry, DeleteAsksAndRemovesOnlyOnYes) {
    const QStringList three{u"一"_s, u"二"_s, u"三"_s};
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        // Written anew in each round, because the "Yes" round removes a record.
        seed(three);
        const QByteArray before = readBytes(path());
        compose::SubjectRegistry r;
        ASSERT_TRUE(r.LoadSubjectList());
        ASSERT_TRUE(pick(r, 1));
        QStringList asked;
        int askedAbout = 0;  // the record the question is about
        // The question is put before anything is removed, so the callback can still look up the
        // selected row: row 1 is record 2.
        const std::optional<compose::Notice> notice = r.DeleteSubject([&](const QString& q) {
            asked << q;
            askedAbout = r.recordOfRow(r.selectedRow());
            return yes;
        });
        // Neither answer gives a notice; "No" is not an error.
        EXPECT_FALSE(notice);
        EXPECT_EQ(asked,
                  QStringList{u"選択された（行、青色）データを削除します。よろしいですか"_s});
        EXPECT_EQ(askedAbout, 2);
        // Both answers use up the pick, so another delete needs a new press.
        EXPECT_FALSE(r.pickFlag());
        if (yes) {
            EXPECT_EQ(readBytes(path()),
                      *stores::makeSubjectRecord(u"一"_s) + *stores::makeSubjectRecord(u"三"_s));
            EXPECT_EQ(trimmed(r.rows()), (QStringList{u"一"_s, u"三"_s}));
            EXPECT_FALSE(QFile::exists(at(u"Subject/KVLDATA12.TMP"_s)));
        } else {
            EXPECT_EQ(readBytes(path()), before);
            EXPECT_EQ(trimmed(r.rows()), three);
        }
    }
}

TEST_F(Registry, DeleteWithoutAPickOrARowChangesNothing) {
    seed({u"一"_s, u"二"_s});
    const QByteArray before = readBytes(path());
    compose::SubjectRegistry r;
    ASSERT_TRUE(r.LoadSubjectList());
    // Answers yes on purpose: if it were asked after all, the record would go and the byte
    // comparison below would fail too.
    auto never = [](const QString&) {
        ADD_FAILURE() << "no question without a pick and a row";
        return true;
    };
    // Selecting a row does not set the pick flag, and a delete wants both.
    r.setSelectedRow(0);  // a row, but no press on the list yet
    std::optional<compose::Notice> n = r.DeleteSubject(never);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->text, u"データが選択されていません"_s);
    r.setPickFlag(true);  // a press, but no row
    r.setSelectedRow(-1);
    // Here a true result is the notice of a refusal.
    EXPECT_TRUE(r.DeleteSubject(never));
    EXPECT_EQ(readBytes(path()), before);

    // A press on the compose window's address list sets the flag too: the subject row
    // still selected goes after the question.
    r.setSelectedRow(0);
    // The flag set above is still on, as the refused delete did not clear it, so selecting a row
    // is enough for this delete to go through.
    EXPECT_FALSE(r.DeleteSubject([](const QString&) { return true; }));
    EXPECT_EQ(readBytes(path()), *stores::makeSubjectRecord(u"二"_s));
}

}  // namespace
