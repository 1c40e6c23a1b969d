// Builds the engine's tables once per test binary and gives helpers to set up
// positions and read the board.
#pragma once
#include <initializer_list>
#include <string>

#include "board/moves.h"

using namespace kelvaris;

// Fills every start-up table (keys, attacks, mobility) exactly once.
void initEngineTables();
// Sets up a FEN position; fails the test if it is refused.
void setPosition(const std::string& fen);
// Square index of a name such as "e4".
int sq(const char* name);
// The set of the named squares.
u64 squares(std::initializer_list<const char*> names);
// Coordinate text of a move, "e7e8q" style.
std::string moveText(Move m);

// Everything a move or take-back may change, to compare bit for bit.
struct BoardSnapshot {
    u64 colorb[2];
    u64 pieceb[8];
    int kingpos[2];
    int onmove, flags, count;
    int32_t mat;
    u64 hashb;
    bool operator==(const BoardSnapshot& o) const;
};
BoardSnapshot snapshot();
