// The memory figures and their rows, the desktop entry's text and the home-page
// address, without widgets.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "DesktopEntry.h"
#include "HomePage.h"
#include "MemoryStatus.h"
#include "support/Bytes.h"

namespace {

using memory::MemoryFigures;

// Amounts count units of 1024 bytes, so 2048 kB gives 2097152. A zero total, an amount that is no
// number or exceeds 64 bits, or more available than total makes the whole reading fail instead of
// yielding half of one. The field name must match in full, so MemTotalX is no total. A line of
// stray bytes is passed over, and the last line needs no line break.
TEST(MemoryFigures, AreReadFromTheKernelsTextOrNotAtAll) {
    const std::pair<QByteArray, std::optional<std::pair<quint64, quint64>>> cases[] = {
        {"MemTotal:       16314424 kB\nMemFree:          512000 kB\n"
         "MemAvailable:    8157212 kB\nBuffers:  1 kB\n",
         std::pair<quint64, quint64>{16314424ull * 1024, 8157212ull * 1024}},
        // An old kernel without MemAvailable.
        {"MemTotal: 2048 kB\nMemFree: 1024 kB\n", std::pair<quint64, quint64>{2097152, 1048576}},
        // Beyond what 32 bits hold.
        {"MemTotal: 1073741824 kB\nMemAvailable: 3 kB\n",
         std::pair<quint64, quint64>{1099511627776ull, 3072}},
        {"", std::nullopt},
        {"MemTotal: 0 kB\nMemAvailable: 0 kB\n", std::nullopt},
        {"MemTotal: 100 kB\nMemAvailable: 200 kB\n", std::nullopt},
        {"MemTotal: lots kB\nMemAvailable: 1 kB\n", std::nullopt},
        {"MemTotal: 100 kB\n", std::nullopt},
        {"MemTotalX: 100 kB\nMemAvailable: 1 kB\n", std::nullopt},
        {"MemTotal: 99999999999999999999 kB\nMemAvailable: 1 kB\n", std::nullopt},
        {QByteArray("MemTotal: 100 kB\n") + QByteArray("\0\xff\n", 3) + "MemAvailable: 50 kB",
         std::pair<quint64, quint64>{102400, 51200}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        const std::optional<MemoryFigures> f = memory::parseMeminfo(text);
        // Once presence agrees on both sides and f is set, expected can be dereferenced below as
        // well.
        ASSERT_EQ(f.has_value(), expected.has_value());
        if (!f) continue;
        EXPECT_EQ(f->total, expected->first);
        EXPECT_EQ(f->available, expected->second);
    }
    // This machine's own figures are readable; a missing file gives none.
    EXPECT_TRUE(memory::readMemoryFigures().has_value());
    EXPECT_FALSE(memory::readMemoryFigures(QStringLiteral("/nonexistent/meminfo")).has_value());
}

// The first row is the used share, (total - available) / total, without trailing zeros: 8 MB with
// 7 MB free leaves 1/8, shown as 12.5%. The other rows give exact bytes, then megabytes of 1048576
// bytes, so 10000 bytes come out as about 0MB.
TEST(MemoryFigures, GiveTheThreeRows) {
    const std::pair<MemoryFigures, QStringList> cases[] = {
        {{8 * 1048576ull, 7 * 1048576ull},
         {QStringLiteral("メモリ使用率：12.5%  本ソフト以外も含む"),
          QStringLiteral("メモリ容量：8388608バイト(約8MB)"),
          QStringLiteral("メモリ空き容量：7340032バイト(約7MB)")}},
        {{2147483648ull, 1073741824ull},
         {QStringLiteral("メモリ使用率：50%  本ソフト以外も含む"),
          QStringLiteral("メモリ容量：2147483648バイト(約2048MB)"),
          QStringLiteral("メモリ空き容量：1073741824バイト(約1024MB)")}},
        {{10000, 3653},
         {QStringLiteral("メモリ使用率：63.47%  本ソフト以外も含む"),
          QStringLiteral("メモリ容量：10000バイト(約0MB)"),
          QStringLiteral("メモリ空き容量：3653バイト(約0MB)")}},
        // Nothing to divide by, or more free than there is: no rows.
        {{0, 0}, {}},
        {{100, 101}, {}},
    };
    for (const auto& [f, rows] : cases) {
        SCOPED_TRACE(f.total);
        EXPECT_EQ(memory::memoryRows(f), rows);
    }
}

// With 19997 of 20000 free, 3 / 20000 is 0.015%, a tie between 0.01 and 0.02 that goes to the even
// 0.02. A share such as 1/7 = 14.2857% is no tie and rounds to the nearer 14.29. The rows with the
// largest 64-bit total need arithmetic that does not wrap: scaling such a used amount by 100
// within 64 bits would spoil the result.
TEST(MemoryFigures, RoundTheShareToTwoDecimalsAHalfToEven) {
    const std::pair<MemoryFigures, const char*> cases[] = {
        {{20000, 20000}, "0"},
        {{20000, 19999}, "0"},     // 0.005: down to even
        {{20000, 19997}, "0.02"},  // 0.015: up to even
        {{80000, 79999}, "0"},     // 0.00125
        {{3, 2}, "33.33"},
        {{3, 0}, "100"},
        {{7, 6}, "14.29"},
        {{1000, 999}, "0.1"},
        {{40000, 39998}, "0"},  // 0.005 again
        {{18446744073709551615ull, 0}, "100"},
        {{18446744073709551615ull, 9223372036854775807ull}, "50"},
    };
    for (const auto& [f, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(memory::usedPercentText(f), QString::fromUtf8(text));
    }
}

// 1048575 free bytes are one short of a megabyte and make the cleaner due; exactly 1048576 do not.
// The two unusable readings at the end would both pass a bare comparison with that limit, so the
// figures must be checked for sense as well.
TEST(MemoryFigures, TheCleanerIsDueBelowOneWholeMegabyte) {
    EXPECT_TRUE(memory::cleanerDue({8ull << 30, 0}));
    EXPECT_TRUE(memory::cleanerDue({8ull << 30, 1048575}));
    EXPECT_FALSE(memory::cleanerDue({8ull << 30, 1048576}));
    EXPECT_FALSE(memory::cleanerDue({8ull << 30, 4ull << 30}));
    // Figures that are no reading start nothing.
    EXPECT_FALSE(memory::cleanerDue({0, 0}));
    EXPECT_FALSE(memory::cleanerDue({512, 1024}));
}

// The two layers of escaping show in the counts: one backslash becomes two for the quoted
// argument, and those become four for the file. A percent sign is doubled because a single one
// starts a field code in an Exec line.
TEST(DesktopEntry, ItsExecLineNamesTheProgramWhateverItsFolderIsCalled) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/opt/Tovaro/Tovaro"), QStringLiteral("Exec=\"/opt/Tovaro/Tovaro\"")},
        {QStringLiteral("/home/a b/★ メール/Tovaro"),
         QStringLiteral("Exec=\"/home/a b/★ メール/Tovaro\"")},
        // Quoting escapes first, then the file's own escapes, "%" doubled.
        {QStringLiteral("/x/\"q\"/Tovaro"), QStringLiteral("Exec=\"/x/\\\\\"q\\\\\"/Tovaro\"")},
        {QStringLiteral("/x/$HOME`id`/Tovaro"),
         QStringLiteral("Exec=\"/x/\\\\$HOME\\\\`id\\\\`/Tovaro\"")},
        {QStringLiteral("/x/a\\b/Tovaro"), QStringLiteral("Exec=\"/x/a\\\\\\\\b/Tovaro\"")},
        {QStringLiteral("/x/100%/Tovaro"), QStringLiteral("Exec=\"/x/100%%/Tovaro\"")},
        // A line break in a folder's name cannot start a line of its own.
        {QStringLiteral("/x/a\nExec=evil/Tovaro"),
         QStringLiteral("Exec=\"/x/a\\nExec=evil/Tovaro\"")},
    };
    for (const auto& [program, exec] : cases) {
        SCOPED_TRACE(program.toStdString());
        // The icon path carries a raw line break followed by Icon=, so text written without
        // escaping would show two Icon lines.
        const QString text =
            shortcut::desktopEntryText(program, QStringLiteral("/x/a\nIcon=b/icons/app.png"));
        const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.first(), QStringLiteral("[Desktop Entry]"));
        // Comparing with a one-element list checks the count too: a second Exec line fails here
        // even if the first is right.
        EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^Exec="))), QStringList{exec});
        EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^Icon="))),
                  QStringList{QStringLiteral("Icon=/x/a\\nIcon=b/icons/app.png")});
        EXPECT_TRUE(lines.contains(QStringLiteral("Type=Application")));
    }
}

// Accepted are http and https with a host, file URLs, and absolute paths, which are turned into
// file URLs. A bare name such as index.html is refused because it does not say which folder it
// starts from. The scheme is matched without regard to letter case and returned in lower case.
TEST(HomePage, OnlyWebPagesAndLocalFilesAreOpened) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://example.jp/tovaro/", "https://example.jp/tovaro/"},
        {"http://example.jp", "http://example.jp"},
        {"HTTPS://example.jp/", "https://example.jp/"},
        {"/usr/share/doc/tovaro/index.html", "file:///usr/share/doc/tovaro/index.html"},
        {"file:///usr/share/doc/tovaro/index.html", "file:///usr/share/doc/tovaro/index.html"},
        {"", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://example.jp/", nullptr},
        {"mailto:a@example.jp", nullptr},
        {"smb://server/share", nullptr},
        {"http:///no-host", nullptr},
        {"index.html", nullptr},
        {"xdg-open", nullptr},
    };
    for (const auto& [address, url] : cases) {
        SCOPED_TRACE(address);
        const std::optional<QUrl> got = homepage::homePageUrl(QString::fromUtf8(address));
        // A null url in the table stands for a refusal, so it is matched against an absent result
        // before either is read.
        ASSERT_EQ(got.has_value(), url != nullptr);
        if (got) {
            EXPECT_EQ(got->toString(), QString::fromUtf8(url));
        }
    }
}

}  // namespace
