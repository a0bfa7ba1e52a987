/*
 * Chooses a move by scoring each legal one against the replies it allows, on a board numbered 1 to
 * 8. ChooseComputerMove returns the first corner it finds, and otherwise adds baseWeight and
 * ReplyPenalty for each move. The random source is called at most once, and not at all for a
 * corner or a pass.
 */
#include "ComputerPlayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dovrin {
namespace {

bool isCorner(int x, int y) { return (x == 1 || x == 8) && (y == 1 || y == 8); }
bool isEdge(int x, int y) { return x == 1 || x == 8 || y == 1 || y == 8; }

}  // namespace

int baseWeight(int x, int y) {
    if (isEdge(x, y)) return 200;
    if ((x == 3 || x == 6) && (y == 3 || y == 6)) return 150;
    return 100;
}

int ReplyPenalty(const ReversiBoard& board, int side, int x, int y) {
    ReversiBoard scratch = board;
    int16_t c = int16_t(side);
    // Must precede the search for replies, which uses the played position and whatever c holds
    // after this call.
    PutRes(scratch, x, y, c);
    std::vector<int16_t> px, py;
    const int n = WhereToPut(scratch, c, px, py);
    // Keeps the worst reply, not a sum: five edge replies still cost 110.
    int penalty = 0;
    for (int k = 0; k < n; ++k) {
        if (isCorner(px[size_t(k)], py[size_t(k)]))
            penalty = -300;
        else if (isEdge(px[size_t(k)], py[size_t(k)]))
            penalty = std::min(penalty, -110);
        else
            penalty = std::min(penalty, -60);
    }
    return penalty;
}

std::optional<int> ChooseComputerMove(const ReversiBoard& board, int side,
                                      const std::function<double()>& random) {
    std::vector<int16_t> px, py;
    const int n = WhereToPut(board, side, px, py);
    for (int k = 0; k < n; ++k)
        if (isCorner(px[size_t(k)], py[size_t(k)])) return moveIndex(px[size_t(k)], py[size_t(k)]);

    // Below the lowest possible score, 100 - 300 = -200, so ties stays empty only when there is no
    // legal move.
    int best = -210;
    std::vector<int> ties;
    for (int k = 0; k < n; ++k) {
        const int x = px[size_t(k)];
        const int y = py[size_t(k)];
        const int score = baseWeight(x, y) + ReplyPenalty(board, side, x, y);
        if (score > best) {
            best = score;
            ties.assign(1, k);
        } else if (score == best) {
            ties.push_back(k);
        }
    }
    if (ties.empty()) return std::nullopt;
    const double r = random();
    // With three ties, r = 0.5 gives floor(1.5) = 1, the second move.
    const auto t = double(ties.size());
    // A source that strays outside [0, 1) still picks one of the tied moves.
    const int pick = std::isfinite(r) ? int(std::clamp(std::floor(r * t), 0.0, t - 1)) : 0;
    const int k = ties[size_t(pick)];
    return moveIndex(px[size_t(k)], py[size_t(k)]);
}

}  // namespace dovrin
