// Counting the leaves of the legal move tree.
#pragma once
#include <cstdint>
#include "board/position.h"

namespace kelvaris {

constexpr int PERFT_MAX_DEPTH = 63;

// Leaf count of side c's tree to depth d (1..63). With print set, one line per
// root move with its count, in generation order.
uint64_t perft(Position& p, int c, int d, int print);

}  // namespace kelvaris
