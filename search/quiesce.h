// Resolving captures before a position is scored.
#pragma once
#include "search/thread.h"

namespace kelvaris {

constexpr int INF = 32000;
constexpr int QUIESCE_MARGIN = 200;

// Static score of the side to move: evaluation plus material. Counts one
// evaluation.
int staticScore(SearchThread& t, int side);

int quiesce(SearchThread& t, u64 ch, int side, int ply, int alpha, int beta);

}  // namespace kelvaris
