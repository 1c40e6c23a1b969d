// Search state as calc leaves it at the start of a search, for tests that
// call the search routines directly.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "bench/bench_positions.h"
#include "frontend/loop.h"
#include "frontend/ponder.h"
#include "search/iterate.h"
#include "search/quiesce.h"
#include "movegen/generate.h"
#include "search/search.h"
#include "support/engine_setup.h"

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

// The legal move of the side to move written as text ("e2e4"); generated in
// a ply slot the searches under test do not reach first.
inline Move legalMove(const std::string& text) {
    generate(checkersOf(onmove), onmove, 20, 1, 1);
    for (int i = 0; i < movenum[20]; i++)
        if (moveText(movelist[20][i]) == text) return movelist[20][i];
    ADD_FAILURE() << "no legal move " << text;
    return 0;
}
