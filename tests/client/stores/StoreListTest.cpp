// The rows of the list window as a model, without a window: its answers under Qt's
// model tester, fields filled to their full width, a store changed behind it, and the
// bound on the rows it keeps.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QFile>
#include <functional>

#include "MailRecord.h"
#include "StoreList.h"
#include "records/RecordFile.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"
#include "text/Cp932.h"

namespace {

using namespace Qt::StringLiterals;
using testing_support::writeBytes;

QByteArray recordOf(const QString& subject, const QString& date, const QString& from) {
    stores::MailRecord r;
    r.fill(subject, date, from, u"本文"_s);
    return r.bytes().toByteArray();
}

class StoreListTest : public testing_support::ProgramFolderTest {
  protected:
    QString path() const { return data(u"kvldata2.data"_s); }
};

TEST_F(StoreListTest, AnswersAsAModelMust) {
    QByteArray bytes;
    for (int k = 1; k <= 5; ++k)
        bytes += recordOf(u"件名%1"_s.arg(k), u"2026/12/0%1"_s.arg(k), u"s%1@example.jp"_s.arg(k));
    writeBytes(path(), bytes);
    StoreList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.setStore(path(), 5);
    EXPECT_EQ(list.rowCount(), 5);
    EXPECT_EQ(list.columnCount(), StoreList::kColumnCount);
    EXPECT_EQ(list.data(list.index(2, StoreList::SubjectColumn)).toString(), u"件名3"_s);
    EXPECT_EQ(list.data(list.index(4, StoreList::FromColumn)).toString(), u"s5@example.jp"_s);
    list.setStore(path(), 2);
    list.clear();
    EXPECT_EQ(list.rowCount(), 0);
}

TEST_F(StoreListTest, FieldsFilledToTheirFullWidthShowWhole) {
    // 90 bytes of sender and date, 100 of subject: nothing of them is cut.
    const QString from = u"差出人"_s + QString(84, u'a');  // 6 + 84 bytes in CP932
    const QString date = QString(90, u'9');
    const QString subject = QString(50, u'件');  // 100 bytes
    ASSERT_EQ(text::encodeCp932(from).size(), 90);
    ASSERT_EQ(text::encodeCp932(subject).size(), 100);
    writeBytes(path(), recordOf(subject, date, from));
    StoreList list;
    list.setStore(path(), 1);
    EXPECT_EQ(list.text(0, StoreList::FromColumn), from);
    EXPECT_EQ(list.text(0, StoreList::DateColumn), date);
    EXPECT_EQ(list.text(0, StoreList::SubjectColumn), subject);
}

TEST_F(StoreListTest, ARowIsReadFromTheStoreAsItIsNow) {
    // The file is replaced behind the list, as a compaction does: rows not read
    // before show the new file.
    writeBytes(path(), recordOf(u"old 1"_s, u"d"_s, u"a"_s) + recordOf(u"old 2"_s, u"d"_s, u"a"_s));
    StoreList list;
    list.setStore(path(), 2);
    EXPECT_EQ(list.text(0, StoreList::SubjectColumn), u"old 1"_s);
    const QString replacement = path() + u".new"_s;
    writeBytes(replacement,
               recordOf(u"x"_s, u"d"_s, u"a"_s) + recordOf(u"new 2"_s, u"d"_s, u"a"_s));
    ASSERT_EQ(
        ::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path()).constData()),
        0);
    EXPECT_EQ(list.text(1, StoreList::SubjectColumn), u"new 2"_s);
    // A row past the end of the file shows empty cells, not another record.
    list.setStore(path(), 3);
    EXPECT_EQ(list.text(2, StoreList::SubjectColumn), QString());
}

// Every kind of change a store meets while the list shows it, each after the list has
// read (and kept) its rows: what the list answers is the file as it is now.
TEST_F(StoreListTest, AKeptRowNeverOutlivesTheBytesItWasReadFrom) {
    const auto numbered = [](const QString& tag, int from, int to) {
        QByteArray bytes;
        for (int k = from; k <= to; ++k)
            bytes += recordOf(tag + QString::number(k), u"d"_s, u"a"_s);
        return bytes;
    };
    struct Case {
        const char* name;
        std::function<void(const QString&)> change;
        int rows;  // after the change, as a refill would count them
        QStringList subjects;
    };
    const QString path = this->path();
    const auto replaceWith = [path](const QByteArray& bytes) {
        const QString other = path + u".new"_s;
        writeBytes(other, bytes);
        ASSERT_EQ(
            ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    };
    const Case cases[] = {
        {"a receive appends to it",
         [&](const QString&) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write(numbered(u"s"_s, 4, 5));
         },
         5,
         {u"s1"_s, u"s2"_s, u"s3"_s, u"s4"_s, u"s5"_s}},
        {"a compaction replaces it (a delete elsewhere)",
         [&](const QString&) { replaceWith(numbered(u"s"_s, 2, 3)); },
         2,
         {u"s2"_s, u"s3"_s}},
        {"another file of the same length takes its name",
         [&](const QString&) { replaceWith(numbered(u"t"_s, 1, 3)); },
         3,
         {u"t1"_s, u"t2"_s, u"t3"_s}},
        {"it is removed",
         [&](const QString&) { ASSERT_TRUE(QFile::remove(path)); },
         3,
         {QString(), QString(), QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path, numbered(u"s"_s, 1, 3));
        StoreList list;
        list.setStore(path, 3);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(list.text(r, StoreList::SubjectColumn), u"s"_s + QString::number(r + 1));
        ASSERT_GT(list.keptRows(), 0);
        c.change(path);
        // Before any refill, the rows already listed read the file as it is now.
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(list.text(r, StoreList::SubjectColumn),
                      r < c.subjects.size() && r < c.rows ? c.subjects[r] : QString());
        list.setStore(path, c.rows);
        QStringList shown;
        for (int r = 0; r < c.rows; ++r) shown << list.text(r, StoreList::SubjectColumn);
        EXPECT_EQ(shown, c.subjects.mid(0, c.rows));
    }
}

TEST_F(StoreListTest, KeepsNoMoreRowsThanTheViewShowsAndABlockEitherSide) {
    // A sparse file of 1,000 records, each header written.
    constexpr int kRows = 1000;
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(kRows) * stores::kMailRecordLength));
        for (int k = 1; k <= kRows; ++k) {
            ASSERT_TRUE(f.seek(qint64(k - 1) * stores::kMailRecordLength));
            f.write(recordOf(u"件名%1"_s.arg(k), u"d"_s, u"a"_s).left(stores::kMailHeaderLength));
        }
    }
    StoreList list;
    list.setStore(path(), kRows);
    list.setRowsShown(20);
    const int bound = (1 + 2) * StoreRows::kBlockRows;
    for (int r = 0; r < kRows; ++r) {
        ASSERT_EQ(list.text(r, StoreList::SubjectColumn), u"件名%1"_s.arg(r + 1));
        ASSERT_LE(list.keptRows(), bound);
    }
    // Back to the top after the whole way down: read again, right.
    EXPECT_EQ(list.text(0, StoreList::SubjectColumn), u"件名1"_s);
    // A taller view keeps more; a release keeps none and reads on.
    list.setRowsShown(100);
    for (int r = 0; r < 200; ++r) (void)list.text(r, StoreList::SubjectColumn);
    EXPECT_EQ(list.keptRows(), (4 + 2) * StoreRows::kBlockRows);
    list.release();
    EXPECT_EQ(list.keptRows(), 0);
    EXPECT_EQ(list.text(999, StoreList::SubjectColumn), u"件名1000"_s);
}

}  // namespace
