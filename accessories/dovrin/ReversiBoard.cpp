/*
 * Listing moves and playing them both rest on enclosedCount(), which walks outward from a cell and
 * only reads the board. WhereToPut() asks it whether a cell captures anything, PutRes() how many
 * stones to turn.
 */
#include "ReversiBoard.h"

#include <cstddef>

namespace dovrin {

int ReversiBoard::count(int colour) const {
    int n = 0;
    for (int16_t c : cells_) n += c == colour;
    return n;
}

int enclosedCount(const ReversiBoard& board, int x, int y, Direction d, int c) {
    const int other = opponentOf(c);
    if (!ReversiBoard::onBoard(x + d.dx, y + d.dy) || board(x + d.dx, y + d.dy) != other) return 0;
    for (int k = 2; k <= 8; ++k) {
        const int cx = x + k * d.dx;
        const int cy = y + k * d.dy;
        if (!ReversiBoard::onBoard(cx, cy)) return 0;
        const int16_t v = board(cx, cy);
        // The run is closed by c's own stone at step k, so k - 1 stones lie between: an own stone
        // at k = 3 encloses two.
        if (v == c) return k - 1;
        if (v != other) return 0;
    }
    return 0;
}

int WhereToPut(const ReversiBoard& St, int c, std::vector<int16_t>& px, std::vector<int16_t>& py) {
    int count = 0;
    for (int i = 0; i < 64; ++i) {
        const int x = i % 8 + 1;
        const int y = i / 8 + 1;
        if (St(x, y) != kEmpty) continue;
        for (Direction d : kDirections) {
            if (enclosedCount(St, x, y, d, c) == 0) continue;
            ++count;
            px.resize(std::size_t(count));
            py.resize(std::size_t(count));
            px[std::size_t(count - 1)] = int16_t(x);
            py[std::size_t(count - 1)] = int16_t(y);
            // One capturing direction makes the move legal; going on would list the cell twice.
            break;
        }
    }
    return count;
}

int PutRes(ReversiBoard& St, int sx, int sy, int16_t& c) {
    St(sx, sy) = c;
    for (Direction d : kDirections) {
        const int n = enclosedCount(St, sx, sy, d, c);
        for (int k = 1; k <= n; ++k) St(sx + k * d.dx, sy + k * d.dy) = c;
    }
    // c changes sides before the count, so the result is for the opponent.
    c = opponentOf(c);
    return St.count(c);
}

}  // namespace dovrin
