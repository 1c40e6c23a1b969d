// Static evaluation apart from material, in centipawns.
#pragma once
#include <cstdint>

namespace kelvaris {

extern int32_t eval1;  // complete evaluations since the search started

// One side's pawn structure, mobility and king pressure; adds its fighting
// material to *force (knight or bishop 1, rook 2, queen 4), at least 2.
int evalc(int side, int* force);
// Positional balance from side's point of view; counts one evaluation.
int eval(int side);

}  // namespace kelvaris
