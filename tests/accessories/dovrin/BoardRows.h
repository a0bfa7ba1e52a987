#pragma once
// Positions written out as the eye reads them, shared by the rules and the computer's tests,
// and the one-move-from-the-end game that the window's and the music's tests finish.

#include <string>
#include <vector>

#include "ReversiBoard.h"
#include "ReversiGame.h"

// A board from eight rows of '.', 'W' and 'B', top row first.
inline dovrin::ReversiBoard boardFrom(const std::vector<std::string>& rows) {
    dovrin::ReversiBoard b;
    for (int y = 1; y <= 8; ++y)
        for (int x = 1; x <= 8; ++x) {
            const char c = rows[size_t(y - 1)][size_t(x - 1)];
            b(x, y) = c == 'W' ? dovrin::kWhite : c == 'B' ? dovrin::kBlack : dovrin::kEmpty;
        }
    return b;
}

// A full board but for (8, 8): rows 1-5 white, 6-8 black, (8, 7) white; 60 moves played.
// `side` is to move, and its stone on (8, 8) ends the game.
inline void setOneMoveFromTheEnd(dovrin::ReversiGame& g, int16_t side) {
    for (int y = 1; y <= 8; ++y)
        for (int x = 1; x <= 8; ++x) g.Board(x, y) = y <= 5 ? dovrin::kWhite : dovrin::kBlack;
    g.Board(8, 8) = dovrin::kEmpty;
    g.Board(8, 7) = dovrin::kWhite;
    g.MoveCount = 60;
    g.SideToMove = side;
}
