/*
 * Pins how a mail record lays its fields out in bytes and how those bytes read back as text. One
 * test compares a whole filled record with bytes written out by hand, one drives the subject past
 * its width, and one puts bytes into the From field that no text would encode to. The expected
 * CP932 bytes are literals padded by a local helper, so a fault in the encoder cannot hide in the
 * expectation as well.
 */
#include <gtest/gtest.h>

#include "MailRecord.h"
#include "support/QtPrinters.h"
#include "text/Cp932.h"

using stores::MailRecord;

namespace {

// Pads and never cuts: `bytes` must already fit in `width`.
QByteArray padded(const QByteArray& bytes, int width) {
    return bytes + QByteArray(width - bytes.size(), ' ');
}

TEST(MailRecord, GoldenBytes) {
    MailRecord r;
    // The subject goes in with blanks on both sides and is stored as the bare "abc".
    r.fill(QStringLiteral("  abc "), QStringLiteral("Tue, 1 Dec 2026 10:00:00 +0900"),
           QStringLiteral("表示名 <a@example.jp>"), QStringLiteral("一行目\n二行目\n"));
    QByteArray expected;
    expected += padded("abc", 100);
    expected += padded("Tue, 1 Dec 2026 10:00:00 +0900", 90);
    expected += padded(QByteArray::fromHex("955c8ea696bc") + " <a@example.jp>", 90);
    // Each \n of the body is stored as CR LF, so the text takes 6 + 2 + 6 + 2 = 16 bytes of its
    // field; body() turns them back into single \n.
    expected += padded(
        QByteArray::fromHex("88ea8d7396da") + "\r\n" + QByteArray::fromHex("93f18d7396da") + "\r\n",
        32000);
    expected += "\r\n";
    // The flag's low byte comes first: 01 00 is the 1 that liveFlag() returns below.
    expected += QByteArray::fromHex("0100");
    // 100 + 90 + 90 + 32000 bytes of fields, 2 of line end and 2 of flag make 32284.
    ASSERT_EQ(expected.size(), stores::kMailRecordLength);
    EXPECT_EQ(r.bytes().toByteArray(), expected);
    EXPECT_EQ(r.subject(), QStringLiteral("abc"));
    EXPECT_EQ(r.from(), QStringLiteral("表示名 <a@example.jp>"));
    EXPECT_EQ(r.body(), QStringLiteral("一行目\n二行目\n"));
    EXPECT_EQ(r.liveFlag(), 1);
}

TEST(MailRecord, FieldCutsNeverSplitACharacter) {
    struct Case {
        const char* name;
        QString text;
        QByteArray stored;  // the subject field's 100 bytes, before padding
        QString readBack;
    };
    const QString a99(99, u'a');
    const QString dbcs50(50, QChar(u'表'));
    // A character that does not fit whole is dropped whole: 99 letters and one double-byte
    // character need 101 bytes, so only the letters stay and byte 100 is a blank, which reading
    // strips.
    const Case cases[] = {
        {"100 ascii bytes", QString(100, u'a'), QByteArray(100, 'a'), QString(100, u'a')},
        {"101 ascii bytes lose the last", QString(101, u'a'), QByteArray(100, 'a'),
         QString(100, u'a')},
        {"50 double-byte characters fill it", dbcs50, QByteArray("\x95\x5c").repeated(50), dbcs50},
        {"60 double-byte characters keep 50", QString(60, QChar(u'表')),
         QByteArray("\x95\x5c").repeated(50), dbcs50},
        {"99 ascii and a double-byte one", a99 + u'表', QByteArray(99, 'a'), a99},
        {"half-width kana are single bytes", QString(100, QChar(u'ｱ')), QByteArray(100, '\xb1'),
         QString(100, QChar(u'ｱ'))},
        {"extension characters round trip", QStringLiteral("①～㈱髙"),
         QByteArray::fromHex("87408160878afbfc"), QStringLiteral("①～㈱髙")},
        {"no CP932 form", QStringLiteral("a😀"), QByteArray("a?"), QStringLiteral("a?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MailRecord r;
        r.setSubject(c.text);
        EXPECT_EQ(r.bytes().first(100).toByteArray(), padded(c.stored, 100));
        EXPECT_EQ(r.subject(), c.readBack);
        EXPECT_EQ(r.date(), QString()) << "the untouched date field holds NULs";
    }
}

TEST(MailRecord, ReadingToleratesWhatOtherWritersLeft) {
    const QString rep(QChar(0xFFFD));
    struct Case {
        const char* name;
        QByteArray field;  // the 90 bytes of From, before padding with spaces
        QString text;
    };
    const Case cases[] = {
        {"NULs end the text", QByteArray("abc\0def", 7), QStringLiteral("abc")},
        {"all NUL", QByteArray(90, '\0'), QString()},
        {"invalid byte",
         QByteArray("a\x80"
                    "b"),
         QStringLiteral("a") + rep + u'b'},
        {"dangling lead byte before the padding", QByteArray("ab\x95"), QStringLiteral("ab") + rep},
        {"leading blanks stay, trailing go", QByteArray("  x  "), QStringLiteral("  x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MailRecord r;
        QByteArray f = c.field;
        f += QByteArray(90 - f.size(), ' ');
        // Written past the setters, because encoding a text could not leave a lone lead byte or a
        // NUL in the field.
        std::copy(f.begin(), f.end(), r.data() + stores::kFromField.offset);
        EXPECT_EQ(r.from(), c.text);
    }
}

}  // namespace
