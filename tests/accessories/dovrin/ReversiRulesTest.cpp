// The rules against the move counts everybody knows and against a bitboard move
// generator of the test's own, then the move operation with what it asks of the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "BoardRows.h"
#include "ReversiGame.h"

using namespace dovrin;

namespace {

// A default-constructed game already holds the opening position. The board comes back by value, so
// a caller may change its copy freely.
ReversiBoard startBoard() { return ReversiGame().Board; }

// Counts the leaves of the move tree below this position. A pass uses up one ply and hands the
// unchanged board to the other side; passed remembers that the ply before was one, so a second
// empty list in a row means the game is over and counts as a single leaf, however much depth is
// left. From the start, depth 1 gives 4 and depth 2 gives 12.
uint64_t perft(const ReversiBoard& board, int16_t side, int depth, bool passed = false) {
    if (depth == 0) return 1;
    std::vector<int16_t> px, py;
    const int n = WhereToPut(board, side, px, py);
    if (n == 0) return passed ? 1 : perft(board, opponentOf(side), depth - 1, true);
    // On the last ply each move is exactly one leaf, so the list's length is the answer and no
    // board has to be built.
    if (depth == 1) return uint64_t(n);
    uint64_t total = 0;
    for (int k = 0; k < n; ++k) {
        // PutRes writes into the board it gets and switches the colour passed by reference. Each
        // move therefore needs its own copies of both, and c afterwards names the side that moves
        // in the next ply.
        ReversiBoard next = board;
        int16_t c = side;
        PutRes(next, px[size_t(k)], py[size_t(k)], c);
        total += perft(next, c, depth - 1);
    }
    return total;
}

// An independent generator: one bit per cell, bit (y - 1) * 8 + (x - 1).
namespace bits {

// In each row the lowest bit is x = 1. A step sideways from the edge lands in the neighbouring
// row: east from x = 8 turns bit 7 into bit 8, which is x = 1 one row down. The masks remove such
// wrapped bits.
constexpr uint64_t kNotLeftColumn = 0xFEFEFEFEFEFEFEFEull;   // x = 1 cleared
constexpr uint64_t kNotRightColumn = 0x7F7F7F7F7F7F7F7Full;  // x = 8 cleared

// Moves every set bit one cell in direction dir, 0 to 7. Bits leaving at the sides are masked
// away, those leaving at the top or bottom fall out of the 64 bits. For example (4, 4) is bit 27,
// and south-east makes it bit 36, which is (5, 5).
uint64_t shift(uint64_t b, int dir) {
    switch (dir) {
        case 0:
            return (b << 1) & kNotLeftColumn;  // east
        case 1:
            return (b >> 1) & kNotRightColumn;  // west
        case 2:
            return b << 8;  // south
        case 3:
            return b >> 8;  // north
        case 4:
            return (b << 9) & kNotLeftColumn;  // south-east
        case 5:
            return (b << 7) & kNotRightColumn;  // south-west
        case 6:
            return (b >> 7) & kNotLeftColumn;  // north-east
        default:
            return (b >> 9) & kNotRightColumn;  // north-west
    }
}

// Works on all stones at once: in each direction it follows the unbroken runs of the other colour
// that start beside an own stone, and an empty cell just behind such a run is a move.
uint64_t moves(uint64_t own, uint64_t other) {
    const uint64_t empty = ~(own | other);
    uint64_t result = 0;
    for (int d = 0; d < 8; ++d) {
        uint64_t run = shift(own, d) & other;
        // With the step above this makes six, the longest run that fits between two end cells in a
        // line of eight. With fewer steps, a move across a whole row would be missed.
        for (int i = 0; i < 5; ++i) run |= shift(run, d) & other;
        result |= shift(run, d) & empty;
    }
    return result;
}

// Walks outward from the move and gathers the other colour's stones. The move must be a single
// bit, since several would mix their walks; whether its cell is empty is not checked.
uint64_t flips(uint64_t own, uint64_t other, uint64_t move) {
    uint64_t result = 0;
    for (int d = 0; d < 8; ++d) {
        uint64_t line = 0;
        uint64_t c = shift(move, d);
        while (c & other) {
            line |= c;
            c = shift(c, d);
        }
        // The walk stops on an own stone, on an empty cell, or off the board, where c is 0. Only
        // the first closes the line, so otherwise the gathered stones are dropped.
        if (c & own) result |= line;
    }
    return result;
}

// The cells of one colour in the generator's numbering. The shifted 1 has to be 64 bits wide, as
// the bit number goes up to 63.
uint64_t of(const ReversiBoard& b, int colour) {
    uint64_t m = 0;
    for (int y = 1; y <= 8; ++y)
        for (int x = 1; x <= 8; ++x)
            if (b(x, y) == colour) m |= 1ull << ((y - 1) * 8 + (x - 1));
    return m;
}

}  // namespace bits

// Turns the lists of WhereToPut into a mask that can be compared with bits::moves, which requires
// moveIndex to number the cells as bits::of does.
uint64_t listedMoves(const ReversiBoard& b, int colour) {
    std::vector<int16_t> px, py;
    const int n = WhereToPut(b, colour, px, py);
    uint64_t m = 0;
    for (int k = 0; k < n; ++k) m |= 1ull << moveIndex(px[size_t(k)], py[size_t(k)]);
    // Setting a bit twice leaves no trace in the mask, so a repeated cell shows only as fewer bits
    // than list entries.
    EXPECT_EQ(std::popcount(m), n) << "a cell listed twice";
    return m;
}

// One callback as it arrived. Callbacks without a cell leave the numbers at zero, so
// Call{"listed"} compares equal to a recorded one.
struct Call {
    std::string what;
    int x = 0, y = 0, colour = 0;
    bool operator==(const Call&) const = default;
};

// GoogleTest finds this operator through the argument's namespace and prints readable calls when a
// comparison fails.
std::ostream& operator<<(std::ostream& os, const Call& c) {
    return os << c.what << "(" << c.x << "," << c.y << "," << c.colour << ")";
}

// All callbacks go into one list, so that the order between different kinds can be checked as well
// as their number.
class RecordingView : public GameView {
  public:
    std::vector<Call> calls;
    // Not owned, and optional: without it the flips are still recorded, but the board is not
    // looked at.
    ReversiGame* game = nullptr;
    std::vector<int> boardAtFlip;  // the board's value at each flipped cell when animated
    void drawPlacedStone(int x, int y, int c) override { calls.push_back({"placed", x, y, c}); }
    void animateFlip(int x, int y, int c) override {
        calls.push_back({"flip", x, y, c});
        if (game) boardAtFlip.push_back(game->Board(x, y));
    }
    void nothingToEnclose() override { calls.push_back({"nothing"}); }
    void movesListed() override { calls.push_back({"listed"}); }
    void gameOver() override { calls.push_back({"over"}); }
};

}  // namespace

// A wrong flip does not alter the count of its own ply, only the moves available later, so the
// deeper counts check PutRes as well as WhereToPut.
TEST(ReversiRules, MoveCountsFromTheStartToDepthEight) {
    const uint64_t expected[] = {4, 12, 56, 244, 1396, 8200, 55092, 390216};
    for (int depth = 1; depth <= 8; ++depth) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(perft(startBoard(), kBlack, depth), expected[depth - 1]);
    }
}

TEST(ReversiRules, MovesAndFlipsAgreeWithABitboardGeneratorOverRandomGames) {
    // A fixed seed repeats the same games on every run with the same standard library, so a
    // reported game and ply can be found again.
    std::mt19937 random(20261217);
    int positions = 0;
    for (int game = 0; game < 400; ++game) {
        ReversiBoard board = startBoard();
        int16_t side = kBlack;
        // At most 60 stones can be placed, but a pass uses a ply too, hence the higher bound. A
        // finished game leaves through the break.
        for (int ply = 0; ply < 80; ++ply) {
            const uint64_t own = bits::of(board, side), other = bits::of(board, opponentOf(side));
            const uint64_t legal = listedMoves(board, side);
            ASSERT_EQ(legal, bits::moves(own, other)) << "game " << game << " ply " << ply;
            ++positions;
            // rest & (rest - 1) clears the lowest set bit: 10100 in binary yields index 2, then
            // 10000 yields index 4, then nothing is left.
            for (uint64_t rest = legal; rest; rest &= rest - 1) {
                const int m = std::countr_zero(rest);
                ReversiBoard after = board;
                int16_t c = side;
                // Every legal move is tried on a copy, not just the one the game goes on with. The
                // result is the number of opposing stones that remain.
                const int opponentCount = PutRes(after, moveX(m), moveY(m), c);
                const uint64_t flipped = bits::flips(own, other, 1ull << m);
                ASSERT_EQ(bits::of(after, side), own | flipped | (1ull << m));
                ASSERT_EQ(bits::of(after, opponentOf(side)), other & ~flipped);
                ASSERT_EQ(c, opponentOf(side));
                ASSERT_EQ(opponentCount, std::popcount(other & ~flipped));
            }
            if (!legal) {
                if (!bits::moves(other, own)) break;  // neither can move
                side = opponentOf(side);
                continue;
            }
            std::vector<int> choices;
            for (uint64_t rest = legal; rest; rest &= rest - 1)
                choices.push_back(std::countr_zero(rest));
            const int m =
                choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(random)];
            // PutRes switches side itself, so the next ply starts with the other colour.
            PutRes(board, moveX(m), moveY(m), side);
        }
    }
    // An average above 50 positions in each of the 400 games; games breaking off early would
    // otherwise pass unnoticed.
    EXPECT_GT(positions, 20000);
}

TEST(ReversiRules, WhereToPutListsRowByRowAndLeavesTheListsWhenThereIsNoMove) {
    std::vector<int16_t> px, py;
    ASSERT_EQ(WhereToPut(startBoard(), kBlack, px, py), 4);
    EXPECT_EQ(px, (std::vector<int16_t>{4, 3, 6, 5}));
    EXPECT_EQ(py, (std::vector<int16_t>{3, 4, 5, 6}));

    ReversiBoard onlyBlack;
    onlyBlack(1, 1) = kBlack;
    // White has no stone to enclose from. The lists keep the entries of the earlier call, so a
    // caller must go by the returned count and not by their size.
    EXPECT_EQ(WhereToPut(onlyBlack, kWhite, px, py), 0);
    EXPECT_EQ(px, (std::vector<int16_t>{4, 3, 6, 5}));
    EXPECT_EQ(py, (std::vector<int16_t>{3, 4, 5, 6}));
}

// The result counts the stones of the colour not moving. Black written over (4, 4) leaves white
// only (5, 5), hence 1; white at (1, 1) then faces three black stones, hence 3.
TEST(ReversiRules, PutResWritesWithoutCheckingAndAlwaysSwitchesTheColour) {
    ReversiBoard b = startBoard();
    int16_t c = kBlack;
    // (4, 4) holds white; black is written there and nothing is enclosed from it.
    EXPECT_EQ(PutRes(b, 4, 4, c), 1);
    EXPECT_EQ(c, kWhite);
    EXPECT_EQ(b(4, 4), kBlack);
    // An empty cell that encloses nothing still takes the colour.
    EXPECT_EQ(PutRes(b, 1, 1, c), 3);
    EXPECT_EQ(b(1, 1), kWhite);
    EXPECT_EQ(c, kBlack);
}

TEST(ReversiRules, PutStoneFlipsDirectionByDirectionOutwardAfterDrawingThePlacedStone) {
    ReversiGame g;
    // White lies next to (3, 3) in all eight directions. Black closes seven of them, while (3, 4)
    // and (3, 5) lead down to an empty cell, so 9 of the 11 white stones turn.
    g.Board = boardFrom({"B.B.B...", ".WWW....", "BW.WWWB.", ".WWW....", "B.W.B...", "........",
                         "........", "........"});
    g.SideToMove = kBlack;
    RecordingView view;
    view.game = &g;
    EXPECT_TRUE(g.PutStone(3, 3, view));
    const std::vector<Call> expected = {{"placed", 3, 3, kBlack},
                                        {"flip", 2, 2, kBlack},
                                        {"flip", 3, 2, kBlack},
                                        {"flip", 4, 2, kBlack},
                                        {"flip", 2, 3, kBlack},
                                        {"flip", 4, 3, kBlack},
                                        {"flip", 5, 3, kBlack},
                                        {"flip", 6, 3, kBlack},
                                        {"flip", 2, 4, kBlack},
                                        {"flip", 4, 4, kBlack},
                                        {"listed"}};
    EXPECT_EQ(view.calls, expected);
    // The board already holds black at each flipped cell when its animation is called, so a view
    // cannot read the old colour from it.
    EXPECT_EQ(view.boardAtFlip, std::vector<int>(9, kBlack));
    EXPECT_EQ(g.Board(3, 3), kBlack);
    EXPECT_EQ(g.Board(3, 4), kWhite);  // nothing black closes that column
    EXPECT_EQ(g.Board(3, 5), kWhite);
    EXPECT_EQ(g.SideToMove, kWhite);
    // The count starts at 1 and is the number of the next move; the history is indexed by move
    // number.
    EXPECT_EQ(g.MoveCount, 2);
    EXPECT_EQ(g.MoveHistory[1].MoveNo, 1);
    EXPECT_EQ(g.MoveHistory[1].X, 3);
    EXPECT_EQ(g.MoveHistory[1].Y, 3);
}

TEST(ReversiRules, AMoveThatEnclosesNothingOrAnOccupiedCellChangesNothing) {
    ReversiGame g;
    const ReversiGame before = g;
    RecordingView view;
    EXPECT_FALSE(g.PutStone(1, 1, view));
    EXPECT_EQ(view.calls, (std::vector<Call>{{"nothing"}}));
    view.calls.clear();
    // An occupied cell is refused without any callback, whereas an empty cell that encloses
    // nothing is reported to the view.
    EXPECT_FALSE(g.PutStone(4, 4, view));
    EXPECT_TRUE(view.calls.empty());
    EXPECT_EQ(g.Board, before.Board);
    EXPECT_EQ(g.SideToMove, kBlack);
    EXPECT_EQ(g.MoveCount, 1);
}

TEST(ReversiRules, APassGivesTheTurnBackAndNoMoveForEitherEndsTheGame) {
    ReversiGame g;
    // After black takes (3, 1), white has no move but black has.
    g.Board = boardFrom({"BW......", "........", "........", "........", "........", "........",
                         ".......W", ".......B"});
    g.Board(8, 6) = kEmpty;
    g.SideToMove = kBlack;
    RecordingView view;
    // Black encloses (8, 7) against (8, 8). White keeps only (2, 1) and cannot enclose (1, 1) at
    // the edge, while black can still take (3, 1).
    EXPECT_TRUE(g.PutStone(8, 6, view));
    EXPECT_EQ(g.SideToMove, kBlack) << "white had to pass";
    EXPECT_EQ(view.calls.back(), Call{"listed"});
    view.calls.clear();
    EXPECT_FALSE(g.PutStone(3, 1, view));
    EXPECT_EQ(view.calls.back(), Call{"over"}) << "only black stones are left";
    // Two stones were placed from a count of 1; the pass between them is not counted.
    EXPECT_EQ(g.MoveCount, 3);
}

TEST(ReversiRules, TheSixtiethStoneEndsTheGameAtOnce) {
    ReversiGame g;
    g.Board = boardFrom({"WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW", "WWWWWWWW",
                         "WWWWWWWB", "BWWWWWW."});
    // A count of 60 means 59 stones placed, so this move is the sixtieth. It fills the last cell
    // and encloses the six white stones of the bottom row against (1, 8).
    g.MoveCount = 60;
    g.SideToMove = kBlack;
    RecordingView view;
    EXPECT_FALSE(g.PutStone(8, 8, view));
    EXPECT_EQ(g.MoveCount, 61);
    EXPECT_EQ(view.calls.back(), Call{"over"});
    EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), Call{"listed"}), 0);
    EXPECT_EQ(g.MoveHistory[60].MoveNo, 60);
}

TEST(ReversiRules, TheResultFollowsTheHumanSideWhenExactlyOneSideIsHuman) {
    // Fills the board row by row, white first and then black, so the two numbers together must not
    // exceed 64.
    auto board = [](int white, int black) {
        ReversiBoard b;
        for (int i = 0; i < white + black; ++i)
            b(i % 8 + 1, i / 8 + 1) = i < white ? kWhite : kBlack;
        return b;
    };
    struct Case {
        int white, black;
        // Indexed by colour, 1 for white and 2 for black; entry 0 is false in every case.
        std::array<bool, 3> human;
        Outcome expected;
    } cases[] = {
        {32, 32, {false, false, true}, Outcome::Draw},
        {33, 31, {false, false, true}, Outcome::ComputerWins},
        {31, 33, {false, false, true}, Outcome::YouWin},
        {33, 31, {false, true, false}, Outcome::YouWin},  // human plays white
        {31, 33, {false, true, false}, Outcome::ComputerWins},
        {20, 20, {false, true, false}, Outcome::Draw},
        {33, 31, {false, true, true}, Outcome::ComputerWins},  // both human: by colour
        {31, 33, {false, false, false}, Outcome::YouWin},      // neither: by colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.white << ":" << c.black << " white human "
                                        << c.human[1] << " black human " << c.human[2]);
        EXPECT_EQ(outcomeOf(board(c.white, c.black), c.human), c.expected);
    }
}

TEST(ReversiRules, ClicksMapToCellsOnlyInsideThePlayingArea) {
    struct Case {
        int X, Y;
        std::optional<std::pair<int, int>> cell;
    } cases[] = {
        {240, 1000, std::nullopt},     {4250, 1000, std::nullopt},  {250, 1000, std::pair{1, 2}},
        {4249, 4249, std::pair{8, 8}}, {749, 250, std::pair{1, 1}}, {750, 749, std::pair{2, 1}},
        {1000, 249, std::nullopt},     {-300, 1000, std::nullopt},  {2250, 2250, std::pair{5, 5}},
    };
    // Cells are 500 twips wide and begin at 250: 749 gives (749 - 250) / 500 + 1 = 1, and 750
    // gives 2. Integer division alone would also put 240 into column 1, so the edges need their
    // own check.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        EXPECT_EQ(cellAtTwips(c.X, c.Y), c.cell);
    }
}
