// Picking the next move to search: victims first, then killer and history.
#pragma once
#include "board/moves.h"

namespace kelvaris {

extern Move killer[128];
extern int32_t history[4096];

// Chooses among list[i..n-1] the move taking the most valuable piece; the
// chosen slot gets list[i].
inline Move qpick(Move* list, int n, int i) {
    int best = i, bestValue = pval[CAP(list[i])];
    for (int j = i + 1; j < n; j++) {
        const int v = pval[CAP(list[j])];
        if (v > bestValue) {
            bestValue = v;
            best = j;
        }
    }
    const Move m = list[best];
    if (best != i) list[best] = list[i];
    return m;
}

// The killer of the ply at once if present, else the highest history count.
inline Move spick(Move* list, int n, int i, int ply) {
    int best = i, bestValue = -9999;
    for (int j = i; j < n; j++) {
        const Move m = list[j];
        if (m == killer[ply]) {
            best = j;
            break;
        }
        const int v = history[m & 0xfff];
        if (v > bestValue) {
            bestValue = v;
            best = j;
        }
    }
    const Move m = list[best];
    if (best != i) list[best] = list[i];
    return m;
}

// Game moves age the ordering memory: killers move one ply nearer the root.
void ageOrdering();

}  // namespace kelvaris
