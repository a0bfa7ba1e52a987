/*
 * Drives a text search the way a find dialog does, one press at a time. Positions count from 1,
 * and 0 means not found. A first search starts at the top; a repeated one starts at the last found
 * position plus the length of the needle now given. Body and needle are handed in at each press,
 * so both may change between presses, and the found position is what carries over.
 */
#include <gtest/gtest.h>

#include "BodyFinder.h"
#include "support/QtPrinters.h"

namespace {

using editing::BodyFinder;

enum class Press { Find, Next };

struct FindCase {
    const char* name;
    QString body;
    QString needle;
    std::vector<Press> presses;
    std::vector<int> positions;  // the found position after each press; 0 is a miss
};

// GoogleTest finds this overload by argument type and prints the case's name in place of its raw
// bytes.
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class BodyFinderTable : public ::testing::TestWithParam<FindCase> {};

TEST_P(BodyFinderTable, reportsEachPressAsTheDialogCountsIt) {
    const FindCase& c = GetParam();
    BodyFinder finder;
    // Both vectors are read with one index, so unequal lengths must stop the test before the loop.
    ASSERT_EQ(c.presses.size(), c.positions.size());
    for (size_t i = 0; i < c.presses.size(); ++i) {
        const int got = c.presses[i] == Press::Find ? finder.find(c.body, c.needle)
                                                    : finder.findNext(c.body, c.needle);
        EXPECT_EQ(got, c.positions[i]) << "press " << i;
        EXPECT_EQ(finder.foundPosition(), got);
    }
}

// In the Japanese case the third press finds 7, the next starts at 7 + 2 = 9, past the 8
// characters, and misses. The press after that starts at 0 + 2 = 2 and finds 4, so the match at 1
// is not seen again.
INSTANTIATE_TEST_SUITE_P(
    Searches, BodyFinderTable,
    ::testing::Values(
        // Overlaps are skipped; after the miss the start is 0 + 2, the second character.
        FindCase{"overlapping",
                 QStringLiteral("aaaa"),
                 QStringLiteral("aa"),
                 {Press::Find, Press::Next, Press::Next, Press::Next},
                 {1, 3, 0, 2}},
        FindCase{"missing",
                 QStringLiteral("abc"),
                 QStringLiteral("x"),
                 {Press::Find, Press::Next},
                 {0, 0}},
        FindCase{"empty needle finds nothing",
                 QStringLiteral("abc"),
                 QString(),
                 {Press::Find, Press::Next},
                 {0, 0}},
        // Exact comparison: letter case and full-width forms count.
        FindCase{"case and width",
                 QStringLiteral("Abc ａbc abc"),
                 QStringLiteral("abc"),
                 {Press::Find, Press::Next},
                 {9, 0}},
        FindCase{"steps through Japanese",
                 QStringLiteral("検索と検索\n検索"),
                 QStringLiteral("検索"),
                 {Press::Find, Press::Next, Press::Next, Press::Next, Press::Next},
                 {1, 4, 7, 0, 4}}),
    [](const auto& info) {
        std::string n = info.param.name;
        // Test names may hold letters, digits and underscores, so blanks are replaced. The results
        // must still differ from each other, or registration fails.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(BodyFinder, changedNeedleContinuesFromTheOldPositionPlusTheNewLength) {
    BodyFinder finder;
    const QString body = QStringLiteral("abcabcabc");
    ASSERT_EQ(finder.find(body, QStringLiteral("abc")), 1);
    // start = 1 + 1: the "a" at 1 is passed over.
    EXPECT_EQ(finder.findNext(body, QStringLiteral("a")), 4);
}

// After the misses the position is 0, so a one-letter needle starts at 0 + 1 = 1 and can match the
// very first character.
TEST(BodyFinder, emptyNeedleAfterAMissIsNoError) {
    BodyFinder finder;
    const QString body = QStringLiteral("abc");
    ASSERT_EQ(finder.find(body, QStringLiteral("zz")), 0);
    EXPECT_EQ(finder.findNext(body, QString()), 0);
    EXPECT_EQ(finder.findNext(body, QStringLiteral("a")), 1);
}

// The start would be 5 + 2 = 7 in a text of 2 characters; this has to count as a miss, not as an
// access past the end.
TEST(BodyFinder, textShrunkBelowTheStartFindsNothing) {
    BodyFinder finder;
    ASSERT_EQ(finder.find(QStringLiteral("xxxxab"), QStringLiteral("ab")), 5);
    EXPECT_EQ(finder.findNext(QStringLiteral("ab"), QStringLiteral("ab")), 0);
}

}  // namespace
