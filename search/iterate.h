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

// One iteration of t.iter plies with a single line, as the profile searches
// its root; returns its value.
template <SearchProfile P>
int searchIteration(SearchThread& t, u64 ch);
extern template int searchIteration<SearchProfile::Classic>(SearchThread&, u64);
extern template int searchIteration<SearchProfile::Extended>(SearchThread&, u64);

}  // namespace kelvaris
