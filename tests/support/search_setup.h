// Search state as a game's search starts one, for tests that call the search
// routines directly on pos.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "bench/bench_positions.h"
#include "movegen/generate.h"
#include "platform/clock.h"
#include "search/iterate.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/search.h"
#include "support/engine_setup.h"

// The limits of the searches the tests start by hand: none.
inline SearchLimits& testLimits() {
    static SearchLimits limits;
    return limits;
}

// A search as the game starts one, with no clock and nothing remembered.
inline void freshSearch() {
    kelvaris_bench::clearSearchMemory(pos);
    newSearch(pos);
    testLimits() = SearchLimits{};
    testLimits().starttime = getTime();
    pos.limits = &testLimits();
    pos.host = nullptr;
    pos.nodeLimit = ~0ULL;
    pos.mainThread = true;
    pos.noabort = 0;
    pos.iter = 1;
}

// The legal move of the side to move written as text ("e2e4").
inline Move legalMove(const std::string& text) {
    Move list[MAX_MOVES];
    const int n = generateLegal(pos, pos.onmove, list);
    for (int i = 0; i < n; i++)
        if (moveText(list[i]) == text) return list[i];
    ADD_FAILURE() << "no legal move " << text;
    return 0;
}

// Plays the legal move written as text for the side to move as the game
// record plays a game move: the move, the other side to move, the new
// position's repetition key in the record, the ageing of the ordering memory.
inline void playGameMove(const std::string& text) {
    const Move m = legalMove(text);
    if (!m) return;
    doMove(pos, m, pos.onmove);
    pos.onmove ^= 1;
    pos.hstack[plyIndex(pos)] = repetitionKey(pos, pos.onmove);
    ageOrdering(pos);
}
