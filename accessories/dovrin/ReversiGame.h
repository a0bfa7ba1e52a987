#pragma once
// The state of one reversi game and the rules that change it: placing a stone with its
// flips, the turn change with the pass rule, and the end of the game. Drawing, the flip
// animation and the messages belong to the window, which the game reaches through
// GameView.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "ReversiBoard.h"

namespace dovrin {

struct MoveRecord {
    int16_t MoveNo = 0;
    int16_t X = 0;
    int16_t Y = 0;
};

// What the game asks of the window while a move runs.
class GameView {
  public:
    virtual ~GameView() = default;
    // The placed stone, drawn before its first flip.
    virtual void drawPlacedStone(int x, int y, int colour) = 0;
    // One flipped stone; the board already holds the mover's colour there.
    virtual void animateFlip(int x, int y, int colour) = 0;
    // The move encloses nothing: nothing has changed.
    virtual void nothingToEnclose() = 0;
    // The side to move has a move (after a pass, if there was one).
    virtual void movesListed() = 0;
    // Neither side can move, or the board is full.
    virtual void gameOver() = 0;
};

class ReversiGame {
  public:
    ReversiGame() { newGame(); }

    // The starting position: four stones in the centre, black to move, no history.
    void newGame();

    // Plays (sx, sy) for SideToMove. True when a stone was placed and the game goes on;
    // false for an occupied cell, a move that encloses nothing, and the move that ends
    // the game.
    bool PutStone(int sx, int sy, GameView& view);

    // Passes when the side to move has no move; ends the game when neither has. True
    // when the side to move can move.
    bool ListMovesOrPass(GameView& view);

    ReversiBoard Board;
    int16_t SideToMove = kBlack;
    int16_t MoveCount = 1;
    std::array<MoveRecord, 61> MoveHistory{};  // entries 1 to 60
};

enum class Outcome { Draw, ComputerWins, YouWin };

// The result of a finished game, told from the human's side when exactly one side is
// human; otherwise white stands for the computer and black for the human.
Outcome outcomeOf(const ReversiBoard& board, const std::array<bool, 3>& isHuman);

// The cell under a click at (X, Y) twips in the window, if the click is on the board.
std::optional<std::pair<int, int>> cellAtTwips(int X, int Y);

}  // namespace dovrin
