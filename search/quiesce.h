// Resolving captures before a position is scored.
#pragma once
#include "search/thread.h"

namespace kelvaris {

constexpr int INF = 32000;
constexpr int QUIESCE_MARGIN = 200;

// Static score of the side to move: evaluation plus material. Counts one
// evaluation.
int staticScore(SearchThread& t, int side);

// The static score a profile's search works with: the one place where the
// extended search may take an evaluation of its own.
template <SearchProfile P>
inline int evaluate(SearchThread& t, int side) {
    return staticScore(t, side);
}

template <SearchProfile P = SearchProfile::Classic>
int quiesce(SearchThread& t, u64 ch, int side, int ply, int alpha, int beta);
extern template int quiesce<SearchProfile::Classic>(SearchThread&, u64, int, int, int, int);
extern template int quiesce<SearchProfile::Extended>(SearchThread&, u64, int, int, int, int);

}  // namespace kelvaris
