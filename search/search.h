// Principal-variation search with null move, hash tables and staged moves.
#pragma once
#include <cstdint>
#include "board/moves.h"
#include "search/quiesce.h"

namespace kelvaris {

extern uint64_t nodes;
extern int sabort;
extern int noabort;
extern Move pv[64][64];
extern int pvlength[64];

// Set by the front end that starts a search, so that the search calls
// nothing above it.
// nostop: the clock is not consulted and a found mate does not end the
// iterations; only the depth limit or input does (pondering, analysis).
extern int nostop;
// Input that arrives during a search: run at every poll, a nonzero result
// stops the search. Null: the search looks at no input.
using InputCheck = int (*)();
extern InputCheck inputCheck;
// The root moves the search may choose from; with rootMoveCount 0, all.
constexpr int MAX_ROOT_MOVES = 256;
extern Move rootMoves[MAX_ROOT_MOVES];
extern int rootMoveCount;
// m is on the root move list (never, when the list is empty).
bool isRootMove(Move m);

constexpr int NULLVAR_SIZE = 7;
extern const int nullvar[NULLVAR_SIZE];

// Depth taken off by a null move whose estimate beats beta by margin.
int nullReduction(int depth, int margin);

// The clock and waiting input are checked every POLL_INTERVAL nodes of search
// and quiescence together: a quiescence explosion under a few search nodes
// must not run past the time limits.
constexpr uint64_t POLL_INTERVAL = 65536;
static_assert((POLL_INTERVAL & (POLL_INTERVAL - 1)) == 0, "the poll test is a mask");
void poll();
// Call after counting a node in nodes or qnodes.
inline void pollOnInterval() {
    if (((nodes + qnodes) & (POLL_INTERVAL - 1)) == 0) poll();
}

int search(u64 ch, int side, int depth, int ply, int alpha, int beta, int isPv, int nullOk);
// pv[0][n] if it is a legal move of side here, else 0 (fills ply slot 0).
Move retPVMove(int side, int n);

}  // namespace kelvaris
