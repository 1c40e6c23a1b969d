// Resolving captures before a position is scored.
#pragma once
#include "eval/tuned.h"
#include "search/thread.h"

namespace kelvaris {

constexpr int INF = 32000;
constexpr int QUIESCE_MARGIN = 200;

// Static score of the side to move: evaluation plus material. Counts one
// evaluation.
int staticScore(SearchThread& t, int side);

// The static score a profile's search works with, counted as one
// evaluation: the classic search's is the classic evaluation plus material;
// the extended search's is the tuned evaluation, which scores material itself.
template <SearchProfile P>
inline int evaluate(SearchThread& t, int side) {
    if constexpr (P == SearchProfile::Extended) {
        t.evals++;
        return evalTuned(t, side, t.pawnCache);
    } else {
        return staticScore(t, side);
    }
}

template <SearchProfile P = SearchProfile::Classic>
int quiesce(SearchThread& t, u64 ch, int side, int ply, int alpha, int beta);
extern template int quiesce<SearchProfile::Classic>(SearchThread&, u64, int, int, int, int);
extern template int quiesce<SearchProfile::Extended>(SearchThread&, u64, int, int, int, int);

}  // namespace kelvaris
