/*
 * Checks the conversion between QString and CP932 bytes in both directions, and the cutting of
 * such bytes to a width. Most expected bytes are written out as hex, so the encoder is not
 * measured against itself. The tests share no state, and each walks its own cases or checks a
 * single text.
 */
#include <gtest/gtest.h>

#include "support/QtPrinters.h"
#include "text/Cp932.h"

using text::cutCp932;
using text::decodeCp932;
using text::encodeCp932;
using text::encodeCp932Exact;

namespace {

QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

TEST(Cp932, RoundTripsEveryKindOfCharacter) {
    struct Case {
        const char* name;
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"ascii with backslash and tilde", QStringLiteral("a\\b~c"), QByteArray("a\\b~c")},
        {"half-width kana", QStringLiteral("ｱｲｳﾝ"), hex("b1b2b3dd")},
        {"NEC and IBM extensions", QStringLiteral("①～㈱髙"), hex("87408160878afbfc")},
        {"trail bytes equal to [ ] \\", QStringLiteral("ゼゾ表"), hex("835b835d955c")},
        {"kanji and kana", QStringLiteral("受信メール"), hex("8ef3904d8381815b838b")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions are checked against the same pair, so two errors that cancel out in a
        // round trip still show.
        EXPECT_EQ(encodeCp932(c.text), c.bytes);
        EXPECT_EQ(decodeCp932(c.bytes), c.text);
    }
}

// Each bad byte becomes one U+FFFD and reading goes on with the very next byte. In 81 20 43 the 20
// cannot follow 81, so 81 alone is replaced and 20 43 still decode as a blank and "C".
TEST(Cp932, DecodingReplacesBadBytesAndNeverStopsEarly) {
    const QString rep(QChar(0xFFFD));
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"byte that starts nothing", hex("418042"),
         QStringLiteral("A") + rep + QStringLiteral("B")},
        {"dangling lead byte at the end",
         hex("4142"
             "88"),
         QStringLiteral("AB") + rep},
        {"lead byte with an invalid trail",
         hex("8120"
             "43"),
         rep + QStringLiteral(" C")},
        {"NUL kept inside", hex("41004200"), QString::fromUtf16(u"A\0B\0", 4)},
        {"high bytes with no character", hex("fdfeff41"), rep + rep + rep + QStringLiteral("A")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeCp932(c.bytes), c.text);
    }
}

TEST(Cp932, CharactersWithoutACp932FormBecomeQuestionMarksOrAreRefused) {
    const QString text = QStringLiteral("a😀b€c한");
    // The emoji is two UTF-16 units but one character, so it gives a single "?": seven units
    // become six bytes.
    EXPECT_EQ(encodeCp932(text), QByteArray("a?b?c?"));
    // The exact form refuses the whole text instead of replacing anything.
    EXPECT_FALSE(encodeCp932Exact(text).has_value());
    // Reading an empty optional is undefined, so the test stops here if there is no value.
    ASSERT_TRUE(encodeCp932Exact(QStringLiteral("表①")).has_value());
    EXPECT_EQ(*encodeCp932Exact(QStringLiteral("表①")), hex("955c8740"));
}

// The width counts bytes, and the result may be shorter than it: 95 5c 95 5c cut to 3 leaves 2
// bytes. A byte such as 81 can be a lead or a trail, so only counting from the start tells which.
// In 41 81 81 81 81 cut to 4, characters start at 0, 1 and 3; the last would end at 5, so 3 bytes
// remain.
TEST(Cp932, CuttingNeverSplitsADoubleByteCharacter) {
    struct Case {
        const char* name;
        QByteArray bytes;
        int width;
        QByteArray expected;
    };
    const Case cases[] = {
        {"fits", QByteArray("abc"), 5, QByteArray("abc")},
        {"ascii cut", QByteArray("abcdef"), 4, QByteArray("abcd")},
        {"double-byte ends on the edge", hex("41955c955c"), 3, hex("41955c")},
        {"double-byte would cross the edge", hex("955c955c"), 3, hex("955c")},
        {"trail byte looking like a lead",
         hex("41"
             "8181"
             "8181"),
         4, hex("418181")},
        {"half-width kana are single bytes", hex("b1b2b3"), 2, hex("b1b2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cutCp932(c.bytes, c.width), c.expected);
    }
}

}  // namespace
