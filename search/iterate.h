// Iterative deepening within the limits of one search.
#pragma once
#include "search/thread.h"

namespace kelvaris {

// Iterative deepening for the side to move of t (checkers ch) within the
// limits, from limits.starttime; the host (may be null) sees the input and
// prints the iterations. nodeShare is this thread's part of the node limit
// (nodes of search and quiescence; 0: none). Leaves the result in
// t.value[t.iter] and t.pv[0]; returns the milliseconds elapsed at the last
// iteration.
int think(SearchThread& t, u64 ch, SearchLimits& limits, SearchHost* host, uint64_t nodeShare);

}  // namespace kelvaris
