/*
 * PutStone() changes the board and reports each step to the view as it happens, then hands the
 * turn over and lets ListMovesOrPass() settle who moves next. The view is called in the middle of
 * a move, when the board is only partly updated.
 */
#include "ReversiGame.h"

#include <vector>

namespace dovrin {

void ReversiGame::newGame() {
    Board.clear();
    MoveHistory.fill(MoveRecord{});
    for (int x = 4; x <= 5; ++x)
        for (int y = 4; y <= 5; ++y) Board(x, y) = x == y ? kWhite : kBlack;
    MoveCount = 1;
    SideToMove = kBlack;
}

bool ReversiGame::PutStone(int sx, int sy, GameView& view) {
    if (!ReversiBoard::onBoard(sx, sy) || Board(sx, sy) != kEmpty) return false;
    const int16_t s = SideToMove;
    bool enclosed = false;
    for (Direction d : kDirections) {
        const int n = enclosedCount(Board, sx, sy, d, s);
        if (n == 0) continue;
        // The board cell itself stays empty until all flips are done, so during these calls only
        // the view shows the new stone.
        if (!enclosed) view.drawPlacedStone(sx, sy, s);
        enclosed = true;
        for (int k = 1; k <= n; ++k) {
            Board(sx + k * d.dx, sy + k * d.dy) = s;
            view.animateFlip(sx + k * d.dx, sy + k * d.dy, s);
        }
    }
    if (!enclosed) {
        view.nothingToEnclose();
        return false;
    }
    Board(sx, sy) = s;
    // MoveCount stays within 1..60 while any cell is empty, so the history has room.
    MoveHistory[size_t(MoveCount)] = {MoveCount, int16_t(sx), int16_t(sy)};
    ++MoveCount;
    SideToMove = opponentOf(s);
    // The count starts at 1 with four stones down, so 61 means 60 moves and a full board; no
    // search for moves is needed.
    if (MoveCount == 61) {
        view.gameOver();
        return false;
    }
    return ListMovesOrPass(view);
}

bool ReversiGame::ListMovesOrPass(GameView& view) {
    std::vector<int16_t> px, py;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (WhereToPut(Board, SideToMove, px, py) > 0) {
            view.movesListed();
            return true;
        }
        // The turn passes once only. If the second try fails too, SideToMove stays with the
        // opponent of the side that was to move on entry.
        if (attempt == 0) SideToMove = opponentOf(SideToMove);
    }
    view.gameOver();
    return false;
}

Outcome outcomeOf(const ReversiBoard& board, const std::array<bool, 3>& isHuman) {
    const int white = board.count(kWhite);
    const int black = board.count(kBlack);
    if (white == black) return Outcome::Draw;
    const int winner = white > black ? kWhite : kBlack;
    // isHuman is indexed by colour, so entry 0 is not read.
    if (isHuman[kWhite] != isHuman[kBlack])
        return isHuman[size_t(winner)] ? Outcome::YouWin : Outcome::ComputerWins;
    return winner == kWhite ? Outcome::ComputerWins : Outcome::YouWin;
}

std::optional<std::pair<int, int>> cellAtTwips(int X, int Y) {
    auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    // Cells are 500 twips wide and centred on multiples of 500: X from 250 to 749 gives column 1,
    // and 750 gives column 2.
    const int x = floorDiv(X + 250, 500);
    const int y = floorDiv(Y + 250, 500);
    if (!ReversiBoard::onBoard(x, y)) return std::nullopt;
    return std::pair{x, y};
}

}  // namespace dovrin
