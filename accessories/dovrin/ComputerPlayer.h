#pragma once
// The computer side: a corner whenever one is legal, otherwise the best of a weight by
// position plus a penalty for the opponent's best kind of reply, one reply deep, with a
// uniform draw among equal scores.

#include <functional>
#include <optional>

#include "ReversiBoard.h"

namespace dovrin {

// The weight of a cell that is not a corner: 200 on an edge, 150 on the four cells
// (3, 3), (6, 3), (3, 6), (6, 6), 100 elsewhere.
int baseWeight(int x, int y);

// 0 when the opponent would have to pass after (x, y), -60 when it has only inner
// replies, -110 when it could play on an edge, -300 when it could take a corner.
int ReplyPenalty(const ReversiBoard& board, int side, int x, int y);

// The move index of the computer's choice for side; none when side has no legal move.
// random gives numbers in [0, 1).
std::optional<int> ChooseComputerMove(const ReversiBoard& board, int side,
                                      const std::function<double()>& random);

// 0: the computer moves on this tick.
inline int HoldComputerMove() { return 0; }

}  // namespace dovrin
