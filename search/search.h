// Principal-variation search with null move, hash tables and staged moves.
#pragma once
#include "search/quiesce.h"

namespace kelvaris {

// Depth taken off by a null move whose estimate beats beta by margin.
int nullReduction(int depth, int margin);

// One code for both profiles: the classic search is the default.
template <SearchProfile P = SearchProfile::Classic>
int search(SearchThread& t, u64 ch, int side, int depth, int ply, int alpha, int beta, int isPv, int nullOk);
extern template int search<SearchProfile::Classic>(SearchThread&, u64, int, int, int, int, int, int, int);
extern template int search<SearchProfile::Extended>(SearchThread&, u64, int, int, int, int, int, int, int);
// t.pv[0][n] if it is a legal move of side here, else 0.
Move retPVMove(SearchThread& t, int side, int n);

}  // namespace kelvaris
