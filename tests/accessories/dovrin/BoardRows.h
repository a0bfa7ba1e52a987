#pragma once
// Positions written out as the eye reads them, shared by the rules and the computer's tests.

#include <string>
#include <vector>

#include "ReversiBoard.h"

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
