#pragma once
// The reversi board and the two operations without drawing that the rules and the
// computer player share: listing the legal moves of a colour and playing a move on a
// scratch board.

#include <array>
#include <cstdint>
#include <vector>

namespace dovrin {

inline constexpr int16_t kEmpty = 0;
inline constexpr int16_t kWhite = 1;
inline constexpr int16_t kBlack = 2;

inline int16_t opponentOf(int colour) {
    return int16_t(colour > 3 ? colour - 3 : 3 - colour);
}  // |c - 3|

// 8 x 8 cells indexed (x, y) from 1 to 8; x is the column, y the row.
class ReversiBoard {
  public:
    int16_t& operator()(int x, int y) { return cells_[index(x, y)]; }
    int16_t operator()(int x, int y) const { return cells_[index(x, y)]; }
    static bool onBoard(int x, int y) { return x >= 1 && x <= 8 && y >= 1 && y <= 8; }
    void clear() { cells_.fill(kEmpty); }
    int count(int colour) const;
    bool operator==(const ReversiBoard&) const = default;

  private:
    static int index(int x, int y) { return (y - 1) * 8 + (x - 1); }
    std::array<int16_t, 64> cells_{};
};

// The eight directions in the order that decides the order of flipping.
struct Direction {
    int dx;
    int dy;
};
inline constexpr std::array<Direction, 8> kDirections{
    {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

// How many stones colour c encloses from (x, y) in one direction (0 when none). The cell
// (x, y) itself is not looked at.
int enclosedCount(const ReversiBoard& board, int x, int y, Direction d, int c);

// Lists every empty cell where c may move, row by row from the top, left to right, into
// px and py (entries 0 .. count - 1). With no legal move the lists are left as they were.
int WhereToPut(const ReversiBoard& St, int c, std::vector<int16_t>& px, std::vector<int16_t>& py);

// Plays (sx, sy) for c on St without any check: the cell takes c whatever it held and
// every enclosed stone turns. c becomes the opponent; the result is the number of the
// opponent's stones on St.
int PutRes(ReversiBoard& St, int sx, int sy, int16_t& c);

// The move index m = (y - 1) * 8 + (x - 1) and back.
inline int moveIndex(int x, int y) { return (y - 1) * 8 + (x - 1); }
inline int moveX(int m) { return m % 8 + 1; }
inline int moveY(int m) { return m / 8 + 1; }

}  // namespace dovrin
