// Search state as calc leaves it at the start of a search, for tests that
// call the search routines directly.
#pragma once
#include "bench/bench_positions.h"
#include "frontend/loop.h"
#include "frontend/ponder.h"
#include "search/iterate.h"
#include "search/quiesce.h"
#include "search/search.h"

// A search as calc starts one, with no clock and nothing remembered.
inline void freshSearch() {
    kelvaris_bench::clearSearchMemory();
    pondering = 0;
    sabort = 0;
    noabort = 0;
    nodes = qnodes = 0;
    iter = 1;
    searchtime = maxtime = ~0ULL >> 1;
    starttime = getTime();
}
