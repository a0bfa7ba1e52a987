// The rows of the list window as a model, without a window: its answers under Qt's
// model tester, fields filled to their full width, and a store changed behind it.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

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

}  // namespace
