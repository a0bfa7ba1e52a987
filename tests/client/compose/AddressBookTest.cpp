// The address book file and its rows, without widgets: record bytes built here from
// the layout, never by the code under test.

#include <gtest/gtest.h>

#include <QFile>

#include "AddressList.h"
#include "AddressRecord.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"
#include "text/Cp932.h"

using namespace Qt::StringLiterals;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

// A 90-byte field: the bytes, then blanks.
QByteArray field(const QByteArray& bytes) { return bytes + QByteArray(90 - bytes.size(), ' '); }

// The layout is 90 bytes of name, CR LF at 90, the flag at 92, a zero byte at 93 and the address
// from 94. Neither text may be longer than 90 bytes, since field() pads but does not cut.
QByteArray record(const QByteArray& name, const QByteArray& address, char flag = 1) {
    return field(name) + QByteArray("\r\n", 2) + QByteArray(1, flag) + QByteArray(1, '\0') +
           field(address);
}

QByteArray cp932(const QString& s) { return text::encodeCp932(s); }

class AddressBook : public testing_support::ProgramFolderTest {};

// The expected bytes come from record() above, so a shift of one field in makeAddressRecord shows
// up as a difference here.
TEST_F(AddressBook, RecordsHoldTheNameLineEndFlagAndAddressAtTheirOffsets) {
    // 山田 is 0x8E 0x52 0x93 0x63 in CP932.
    const std::optional<QByteArray> r =
        stores::makeAddressRecord(u"山田"_s, u"yamada@example.jp"_s);
    ASSERT_TRUE(r);
    // 90 + 2 + 1 + 1 + 90 bytes.
    EXPECT_EQ(r->size(), 184);
    EXPECT_EQ(*r, record(QByteArray("\x8E\x52\x93\x63"), QByteArray("yamada@example.jp")));
}

TEST_F(AddressBook, LongTextsAreCutAt90BytesOnACharacterBoundary) {
    struct Case {
        const char* name;
        QString text;
        QByteArray stored;
    };
    // A full-width character takes two bytes in CP932. 46 of them make 92 bytes, so 45 stay and
    // fill the field exactly. "a" and 45 of them make 91, so the last is dropped whole: 1 + 88 =
    // 89 bytes and one blank, never half a character.
    const Case cases[] = {
        {"90 half-width, whole", QString(90, u'a'), QByteArray(90, 'a')},
        {"46 full-width: the first 45", QString(46, u'名'), cp932(QString(45, u'名'))},
        {"a full-width character across the end is left out", u"a"_s + QString(45, u'名'),
         "a" + cp932(QString(44, u'名'))},
        {"blanks around are not stored", u"  taro  "_s, QByteArray("taro")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QByteArray> r = stores::makeAddressRecord(c.text, c.text);
        ASSERT_TRUE(r);
        // The same text went in as name and as address, so the limit is checked on both fields.
        EXPECT_EQ(*r, record(c.stored, c.stored));
    }
}

TEST_F(AddressBook, TextWithoutACp932FormIsRefusedAndNothingIsWritten) {
    // The first call fails on its name and the second on its address, so each field is checked on
    // its own.
    EXPECT_FALSE(stores::makeAddressRecord(u"名前😀"_s, u"a@example.jp"_s));
    EXPECT_FALSE(stores::makeAddressRecord(u"名前"_s, u"a\u0101@example.jp"_s));
    // The name could be stored here and the address could not. Nothing of the record may reach the
    // file, and the message has to name the character that stood in the way.
    const platform::Result<int> n = stores::WriteAddressRecord(u"x"_s, u"b\u0101@example.jp"_s);
    ASSERT_FALSE(n);
    EXPECT_TRUE(n.status().message().contains(u"\u0101"_s)) << qPrintable(n.status().message());
    // A file that was never made and an empty one both count as nothing written.
    EXPECT_FALSE(QFile::exists(stores::addressBookPath()) &&
                 QFile(stores::addressBookPath()).size() > 0);
}

TEST_F(AddressBook, RemovingRecordTwoOfThreeRenumbersTheRest) {
    const QByteArray one = record("one", "1@example.jp");
    const QByteArray two = record("two", "2@example.jp");
    const QByteArray three = record("three", "3@example.jp");
    writeBytes(stores::addressBookPath(), one + two + three);
    // Records are numbered from 1, so 2 is the middle one, and "three" moves up to number 2
    // afterwards.
    ASSERT_TRUE(stores::removeAddressRecord(2));
    EXPECT_EQ(readBytes(stores::addressBookPath()), one + three);
    const auto second = stores::readAddressEntry(2);
    // The outer check is that the read succeeded, the inner one that record 2 holds an entry.
    ASSERT_TRUE(second);
    ASSERT_TRUE(second.value());
    EXPECT_EQ(second.value()->name, u"three"_s);
    // No temporary file may stay behind once the removal is done.
    EXPECT_FALSE(QFile::exists(stores::addressBookTempPath()));
}

TEST_F(AddressBook, TheListReadsRowsAsTheyAreShown) {
    QByteArray withNul = record("ab", "c@example.jp");
    // The name field becomes "ab", NUL, "z" and blanks. The record keeps its length, so the rows
    // after it stay at their offsets.
    withNul[2] = '\0';
    withNul[3] = 'z';
    writeBytes(stores::addressBookPath(),
               record(cp932(u"鈴木"_s), "suzuki@example.jp") + withNul + record("", ""));
    AddressList list;
    list.setBook(stores::addressBookPath(), 3);
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.headerData(0, Qt::Horizontal).toString(), u"Address"_s);
    EXPECT_EQ(list.headerData(1, Qt::Horizontal).toString(), u"Name"_s);
    EXPECT_EQ(list.text(0, AddressList::AddressColumn), u"suzuki@example.jp"_s);
    EXPECT_EQ(list.text(0, AddressList::NameColumn), u"鈴木"_s);
    EXPECT_EQ(list.text(1, AddressList::NameColumn), u"ab"_s) << "ended at the NUL";
    EXPECT_EQ(list.text(2, AddressList::AddressColumn), QString()) << "a record of blanks";

    // A row read once is kept: the view does not read the file for every paint.
    QFile::remove(stores::addressBookPath());
    EXPECT_EQ(list.text(0, AddressList::NameColumn), u"鈴木"_s);
    EXPECT_EQ(list.text(2, AddressList::NameColumn), QString());
}

}  // namespace
