// Resolving captures before a position is scored.
#pragma once
#include <cstdint>
#include "board/bitboard.h"

namespace kelvaris {

extern uint64_t qnodes;

constexpr int INF = 32000;
constexpr int QUIESCE_MARGIN = 200;

// Static score of the side to move: evaluation plus material.
int staticScore(int side);

int quiesce(u64 ch, int side, int ply, int alpha, int beta);

}  // namespace kelvaris
