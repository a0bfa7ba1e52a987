// The nuisance and VIP tests of the receive session, against real keyword files.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include "Sorting.h"
#include "support/Bytes.h"
#include "support/ProgramFolderTest.h"
#include "text/Cp932.h"

using namespace Qt::StringLiterals;
using testing_support::readBytes;
using testing_support::writeBytes;

namespace {

// A record as the keyword window writes it.
QByteArray record(const QString& keyword) {
    return sorting::makeSpamKeywordRecord(text::encodeCp932(keyword));
}

// A record whose 200-byte field holds exactly these bytes (padded with blanks).
QByteArray rawRecord(const QByteArray& field, char flag = 1) {
    // The line end, the flag and a zero byte take four bytes, and blanks fill the rest up to 204:
    // a field of abc makes 7 bytes and takes 197 blanks. The field must not exceed 200 bytes, as
    // nothing here cuts it and the record would grow past 204.
    QByteArray r = "\r\n" + QByteArray(1, flag) + QByteArray(1, '\0') + field;
    r.append(QByteArray(204 - r.size(), ' '));
    return r;
}

// Gives the tests a program folder to work in. The keyword file sits at a fixed place in its data
// folder, since isNuisance and readKeywordRecords are passed no path.
class KeywordFile : public testing_support::ProgramFolderTest {
  protected:
    QString keywordPath() const { return data(u"kvldata50.data"_s); }
};

TEST_F(KeywordFile, ARecordIsLineEndLiveFlagAndTheKeywordPaddedWithBlanks) {
    struct Case {
        const char* name;
        QString keyword;
        QByteArray field;  // the 200 bytes expected, before padding
    };
    // Each of these characters takes two bytes in CP932, so 100 of them fill the 200-byte field
    // exactly and leave no room for padding.
    const QByteArray fullWidth100 = text::encodeCp932(QString(100, u'あ'));
    const Case cases[] = {
        {"ascii", u"abc"_s, "abc"},
        {"cp932", u"セール"_s, text::encodeCp932(u"セール"_s)},
        {"200 half-width stored whole", QString(200, u'x'), QByteArray(200, 'x')},
        {"201 half-width cut at 200", QString(201, u'x'), QByteArray(200, 'x')},
        {"150 full-width cut to 100", QString(150, u'あ'), fullWidth100},
        // 1 + 99 full-width is 199 bytes; the next character's lead byte would be the
        // 200th and its trail the 201st: it is left out and a blank takes its place.
        {"no split character", u"a"_s + QString(100, u'あ'),
         "a" + text::encodeCp932(QString(99, u'あ'))},
        {"blanks only", u"   "_s, "   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray r = sorting::makeSpamKeywordRecord(text::encodeCp932(c.keyword));
        ASSERT_EQ(r.size(), 204);
        // The length is given because the last byte is zero: without it the literal would end
        // after the flag, at three bytes.
        EXPECT_EQ(r.first(4), QByteArray("\r\n\x01\x00", 4));
        EXPECT_EQ(r.sliced(4), c.field + QByteArray(200 - c.field.size(), ' '));
    }
}

// Two readings of one record are compared: keywordField gives back all 200 bytes decoded, blanks
// and NUL included, while matchingKeyword keeps what stands before the first NUL, without the
// blanks around it. Two blanks, a NUL and xyz thus match as the empty text. A full-width blank
// must survive, though QString::trimmed would strip it.
TEST_F(KeywordFile, AFieldIsReadAsItStandsAndMatchedTrimmedAndCutAtNul) {
    struct Case {
        const char* name;
        QByteArray field;
        QString matched;
    };
    const Case cases[] = {
        {"padded", "abc", u"abc"_s},
        {"blanks around", "  spam  ", u"spam"_s},
        {"blanks only", "      ", QString()},
        {"NUL in the middle", QByteArray("ab\0cd", 5), u"ab"_s},
        {"NUL after blanks", QByteArray("  \0xyz", 6), QString()},
        {"full-width blank is not a blank", text::encodeCp932(u"　広告　"_s), u"　広告　"_s},
        {"cp932", text::encodeCp932(u"出会い"_s), u"出会い"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray r = rawRecord(c.field);
        EXPECT_EQ(sorting::matchingKeyword(r), c.matched);
        EXPECT_EQ(sorting::keywordField(r),
                  text::decodeCp932(c.field + QByteArray(200 - c.field.size(), ' ')));
    }
}

TEST_F(KeywordFile, TheNuisanceTest) {
    struct Case {
        const char* name;
        QByteArray file;
        QString subject;
        QString from;
        bool hit;
    };
    // No separator is added between records, as each one brings its own line end at the front; two
    // keywords make 408 bytes.
    const auto keywords = [](const QStringList& ks) {
        QByteArray bytes;
        for (const QString& k : ks) bytes += record(k);
        return bytes;
    };
    const QString from = u"someone@example.jp"_s;
    // A keyword hits when the subject or the sender contains it, compared exactly by case and
    // width. One that is empty after cutting and trimming must be skipped, as any string contains
    // the empty text and all mail would be marked. The partial-record file is 204 + 100 bytes:
    // those 100 bytes do include xyz, so the miss comes from the record being short, not from its
    // text being absent.
    const Case cases[] = {
        {"in the subject", keywords({u"セール"_s}), u"本日セール開催"_s, from, true},
        {"half-width kana differ", keywords({u"セール"_s}), u"本日ｾｰﾙ開催"_s, from, false},
        {"case differs", keywords({u"sale"_s}), u"Sale"_s, from, false},
        {"full-width letters differ", keywords({u"sale"_s}), u"ｓａｌｅ"_s, from, false},
        {"in the sender only", keywords({u"example.jp"_s}), u"hello"_s, from, true},
        {"sender of the first keyword before subject of the second", keywords({u"abc"_s, u"xyz"_s}),
         u"only xyz here"_s, u"abc@example.jp"_s, true},
        {"neither", keywords({u"abc"_s, u"xyz"_s}), u"hello"_s, from, false},
        {"blanks-only keyword", keywords({u"   "_s}), u"a   b"_s, u"x   y"_s, false},
        {"blanks around a keyword", keywords({u"  spam  "_s}), u"spam!"_s, from, true},
        {"a keyword with an inner blank", keywords({u"free gift"_s}), u"a free gift"_s, from, true},
        {"full-width blank keyword", keywords({u"　"_s}), u"本日　特売"_s, from, true},
        {"a field cut at a NUL", rawRecord(QByteArray("ab\0zz", 5)), u"xaby"_s, from, true},
        {"the rest of a field after a NUL", rawRecord(QByteArray("ab\0zz", 5)), u"zz"_s, from,
         false},
        {"a field that starts with a NUL", rawRecord(QByteArray("\0spam", 5)), u"spam"_s, from,
         false},
        {"a subject cut at a NUL", keywords({u"spam"_s}), u"clean\0spam"_s, from, false},
        {"a sender cut at a NUL", keywords({u"spam"_s}), u"clean"_s, QStringLiteral("a@b.jp\0spam"),
         false},
        {"a record marked for removal still counts", rawRecord("spam", 0), u"spam"_s, from, true},
        {"a partial trailing record is ignored", keywords({u"abc"_s}) + record(u"xyz"_s).first(100),
         u"xyz"_s, from, false},
        {"the whole records before it still count",
         keywords({u"abc"_s}) + record(u"xyz"_s).first(100), u"abc"_s, from, true},
        {"an empty file", QByteArray(), u"anything"_s, from, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(keywordPath(), c.file);
        EXPECT_EQ(sorting::isNuisance(c.subject, c.from), c.hit);
        // Comparing the bytes also shows that a partial record at the end is left as it was,
        // neither completed nor cut off.
        EXPECT_EQ(readBytes(keywordPath()), c.file) << "the test only reads";
    }
}

TEST_F(KeywordFile, AMissingFileIsCreatedEmptyAndHoldsNoKeywords) {
    ASSERT_FALSE(QFile::exists(keywordPath()));
    EXPECT_FALSE(sorting::isNuisance(u"spam"_s, u"spam@example.jp"_s));
    ASSERT_TRUE(QFile::exists(keywordPath()));
    EXPECT_EQ(QFile(keywordPath()).size(), 0);
}

TEST_F(KeywordFile, AFileThatCannotBeReadHoldsNoKeywords) {
    // No data folder: the file can be neither opened nor created.
    ASSERT_TRUE(QDir(data(QString())).removeRecursively());
    // The failure becomes a plain no here, so mail is not marked when the keywords are
    // unavailable; a caller that must tell this from an empty file asks readKeywordRecords and its
    // ok().
    EXPECT_FALSE(sorting::isNuisance(u"spam"_s, u"spam"_s));
    EXPECT_FALSE(sorting::readKeywordRecords().ok());
}

TEST_F(KeywordFile, KeywordsPastTheLastRecordNumberAreNotRead) {
    // The blanks-only records match nothing and only fill the positions up to kMaxRecords - 1.
    // That puts "last" at the highest position that is read and "beyond" one record after it, so
    // the two checks pin the limit from both sides.
    QByteArray bytes = record(u"   "_s).repeated(records::kMaxRecords - 1) + record(u"last"_s);
    writeBytes(keywordPath(), bytes + record(u"beyond"_s));
    EXPECT_TRUE(sorting::isNuisance(u"the last one"_s, QString()));
    EXPECT_FALSE(sorting::isNuisance(u"beyond"_s, QString()));
}

TEST(VipTest, TheSenderContainsTheAddress) {
    struct Case {
        const char* name;
        QString from;
        QString vip;
        bool vipMail;
    };
    const Case cases[] = {
        {"no address set", u"vip@x.jp"_s, QString(), false},
        {"display name and address", u"名前 <vip@x.jp>"_s, u"vip@x.jp"_s, true},
        {"the bare address", u"vip@x.jp"_s, u"vip@x.jp"_s, true},
        {"another sender", u"other@x.jp"_s, u"vip@x.jp"_s, false},
        {"case counts", u"VIP@X.JP"_s, u"vip@x.jp"_s, false},
        // Trimmed, such an address would be the empty text, inside every sender.
        {"blanks-only address", u"anyone@x.jp"_s, u"   "_s, false},
        {"blanks around the address", u"名前 <vip@x.jp>"_s, u"  vip@x.jp  "_s, true},
        {"blanks around the sender", u"  vip@x.jp  "_s, u"vip@x.jp"_s, true},
        {"a full-width blank is part of the address", u"vip@x.jp"_s, u"vip@x.jp　"_s, false},
        {"the sender is cut at a NUL", QStringLiteral("a@b.jp\0vip@x.jp"), u"vip@x.jp"_s, false},
        {"an address longer than the sender", u"vip@x"_s, u"vip@x.jp"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sorting::isVipSender(c.from, c.vip), c.vipMail);
    }
}

}  // namespace
