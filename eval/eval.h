// Static evaluation apart from material, in centipawns.
#pragma once
#include "board/position.h"

namespace kelvaris {

// One side's pawn structure, mobility and king pressure; adds its fighting
// material to *force (knight or bishop 1, rook 2, queen 4), at least 2.
int evalc(const Position& p, int side, int* force);
// Positional balance from side's point of view (the search counts the calls).
int eval(const Position& p, int side);

}  // namespace kelvaris
