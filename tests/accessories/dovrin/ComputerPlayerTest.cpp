// The computer's choice on positions built for each of its rules.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "BoardRows.h"
#include "ComputerPlayer.h"
#include "ReversiGame.h"

using namespace dovrin;

namespace {

// The value the tests compare moves by: the square's own weight plus the penalty for the replies
// it leaves. The penalty is added, so it carries its own minus sign, as in 150 + (-110) = 40.
int score(const ReversiBoard& b, int side, int x, int y) {
    return baseWeight(x, y) + ReplyPenalty(b, side, x, y);
}

// Stands in for the random source with one constant draw. The lambda copies r, so it stays valid
// after this function has returned.
std::function<double()> fixed(double r) {
    return [r] { return r; };
}

}  // namespace

TEST(ReversiComputer, AtTheStartTheFourMovesTieAndEachIsDrawnAQuarterOfTheTime) {
    const ReversiBoard start = ReversiGame().Board;
    for (auto [x, y] : {std::pair{4, 3}, {3, 4}, {6, 5}, {5, 6}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(score(start, kBlack, x, y), 40);
    }
    // The draw maps [0, 1) onto the tie list in listing order.
    const std::pair<double, int> draws[] = {{0.0, moveIndex(4, 3)},  {0.2499, moveIndex(4, 3)},
                                            {0.25, moveIndex(3, 4)}, {0.5, moveIndex(6, 5)},
                                            {0.75, moveIndex(5, 6)}, {0.9999, moveIndex(5, 6)}};
    // With four tied moves a draw r selects entry floor(4r): 0.2499 still gives the first and 0.25
    // already the second.
    for (auto [r, m] : draws) EXPECT_EQ(ChooseComputerMove(start, kBlack, fixed(r)), m) << r;

    // The fixed seed makes the counts repeatable, so the tolerance below cannot fail now and then.
    std::mt19937_64 engine(7);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::map<int, int> counts;
    const int draws_n = 8000;
    for (int i = 0; i < draws_n; ++i)
        ++counts[*ChooseComputerMove(start, kBlack, [&] { return uniform(engine); })];
    // Four keys mean that no move outside the tie was ever chosen.
    ASSERT_EQ(counts.size(), 4u);
    // Each move is expected 2000 times, with a standard deviation of sqrt(8000 * 0.25 * 0.75),
    // about 39.
    for (auto [m, n] : counts) EXPECT_NEAR(n, draws_n / 4, 200) << m;  // about 5 sigma
}

TEST(ReversiComputer, ARandomSourceOutsideItsRangeStillPicksATiedMove) {
    const ReversiBoard start = ReversiGame().Board;
    // Unclamped, 1.0 would select entry 4 of a list that ends at 3; the last move is expected
    // instead, and the first for a negative draw.
    EXPECT_EQ(ChooseComputerMove(start, kBlack, fixed(1.0)), moveIndex(5, 6));
    EXPECT_EQ(ChooseComputerMove(start, kBlack, fixed(-0.5)), moveIndex(4, 3));
}

TEST(ReversiComputer, WithoutALegalMoveThereIsNoChoice) {
    ReversiBoard b;
    // A lone stone in the corner cannot be enclosed, so White has no move although the board is
    // not empty.
    b(1, 1) = kBlack;
    EXPECT_EQ(ChooseComputerMove(b, kWhite, fixed(0.5)), std::nullopt);
    EXPECT_EQ(ChooseComputerMove(ReversiBoard(), kBlack, fixed(0.0)), std::nullopt);
}

TEST(ReversiComputer, TakesTheFirstListedCornerWhateverElseScores) {
    // Black may play (4, 1), then the corners (8, 1) and (1, 8), in listing order.
    const ReversiBoard b = boardFrom({".BW..BW.", "........", "........", "........", "........",
                                      "B.......", "W.......", "........"});
    std::vector<int16_t> px, py;
    // Confirms that the position offers just these three moves before the choice among them is
    // tested.
    ASSERT_EQ(WhereToPut(b, kBlack, px, py), 3);
    EXPECT_EQ(score(b, kBlack, 4, 1), 90);
    // The same corner for low, middle and high draws shows that the two corners are not drawn
    // between.
    for (double r : {0.0, 0.5, 0.99})
        EXPECT_EQ(ChooseComputerMove(b, kBlack, fixed(r)), moveIndex(8, 1)) << r;
}

TEST(ReversiComputer, AnEdgeThatOpensACornerLosesToAQuietInnerMove) {
    const ReversiBoard b = boardFrom({"........", "........", "...B....", "...BB...", "..WWWWW.",
                                      ".....B..", "......B.", "........"});
    // White can already reach (8, 8) over the black stones on (7, 7) and (6, 6), backed by (5, 5).
    // Black's (8, 4) and (3, 6) leave that line open, while (5, 6) turns (5, 5) and shuts it.
    EXPECT_EQ(score(b, kBlack, 8, 4), -100);
    EXPECT_EQ(score(b, kBlack, 3, 6), -150);
    EXPECT_EQ(score(b, kBlack, 5, 6), 40);
    for (double r : {0.0, 0.99})
        EXPECT_EQ(ChooseComputerMove(b, kBlack, fixed(r)), moveIndex(5, 6));
}

TEST(ReversiComputer, AnEdgeAfterWhichTheOpponentMustPassBeatsEverything) {
    const ReversiBoard b = boardFrom({"B.W.....", ".BW.....", "..B.....", "..BBB...", "...BBB..",
                                      "........", "........", "........"});
    // White on (1, 3) turns (2, 2), and Black then has no stone to enclose. Without a penalty the
    // score is the square's plain weight, 200.
    EXPECT_EQ(ReplyPenalty(b, kWhite, 1, 3), 0);
    EXPECT_EQ(score(b, kWhite, 1, 3), 200);
    EXPECT_EQ(score(b, kWhite, 1, 2), 90);
    EXPECT_EQ(score(b, kWhite, 3, 5), 40);
    for (double r : {0.0, 0.99})
        EXPECT_EQ(ChooseComputerMove(b, kWhite, fixed(r)), moveIndex(1, 3));
}

TEST(ReversiComputer, AnXThreeMoveWithAnEdgeReplyTiesWithAQuietInnerMove) {
    // Black: (5, 3) scores 100 - 60 and (3, 6) scores 150 - 110; every other move
    // leaves an edge reply. The tie list holds both in listing order.
    const ReversiBoard b = boardFrom({"........", "........", "...W....", "..BWB...", "..BWW...",
                                      ".B......", "........", "........"});
    EXPECT_EQ(ReplyPenalty(b, kBlack, 3, 6), -110);
    EXPECT_EQ(score(b, kBlack, 3, 6), 40);
    EXPECT_EQ(score(b, kBlack, 5, 3), 40);
    EXPECT_EQ(score(b, kBlack, 3, 2), -10);
    // Two tied moves split the draw at 0.5: 0.49 still falls to the first listed, 0.5 to the
    // second.
    EXPECT_EQ(ChooseComputerMove(b, kBlack, fixed(0.0)), moveIndex(5, 3));
    EXPECT_EQ(ChooseComputerMove(b, kBlack, fixed(0.49)), moveIndex(5, 3));
    EXPECT_EQ(ChooseComputerMove(b, kBlack, fixed(0.5)), moveIndex(3, 6));
}

TEST(ReversiComputer, MoveIndexes) {
    // Squares count from zero along the rows while coordinates start at 1, so (1, 2) is 8 and (8,
    // 8) is 63.
    EXPECT_EQ(moveIndex(8, 8), 63);
    EXPECT_EQ(moveIndex(1, 2), 8);
    EXPECT_EQ(moveX(63), 8);
    EXPECT_EQ(moveY(8), 2);
    EXPECT_EQ(HoldComputerMove(), 0);
}
