/*
 * Checks the text helpers with literal inputs: trimming of blanks, cutting at a NUL and converting
 * line breaks both ways.
 */
#include <gtest/gtest.h>

#include "support/QtPrinters.h"
#include "text/Strings.h"

namespace {

// Full-width spaces, tabs and line breaks count as text, so they stop the trimming: " \tタブ\t "
// keeps both tabs.
TEST(Strings, TrimBlanksRemovesOnlyTheAsciiBlank) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("  abc  "), QStringLiteral("abc")},
        {QStringLiteral("　全角　"), QStringLiteral("　全角　")},
        {QStringLiteral(" \tタブ\t "), QStringLiteral("\tタブ\t")},
        {QStringLiteral(" \r\n行\r\n "), QStringLiteral("\r\n行\r\n")},
        {QStringLiteral("   "), QString()},
        {QString(), QString()},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(text::trimBlanks(in), out) << in.toStdString();
}

TEST(Strings, TrimAtNulCutsBeforeTheFirstNul) {
    // The explicit lengths 4 and 7 carry the characters after the embedded NUL into the input.
    const std::pair<QString, QString> cases[] = {
        {QString(), QString()},
        {QString::fromUtf16(u"\0abc", 4), QString()},
        {QString::fromUtf16(u"abc\0def", 7), QStringLiteral("abc")},
        {QStringLiteral("abc  "), QStringLiteral("abc  ")},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(TrimAtNul(in), out);
}

TEST(Strings, LineBreaksBecomeCrLfAndBack) {
    // An existing CR LF stays one break, not two.
    EXPECT_EQ(text::toCrLf(QStringLiteral("a\nb\r\nc\rd")), QStringLiteral("a\r\nb\r\nc\r\nd"));
    EXPECT_EQ(text::fromCrLf(QStringLiteral("a\r\nb\r\n")), QStringLiteral("a\nb\n"));
    EXPECT_EQ(text::fromCrLf(text::toCrLf(QStringLiteral("x\n\ny"))), QStringLiteral("x\n\ny"));
}

}  // namespace
