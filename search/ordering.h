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

// Among list[i..n-1] the move with the highest history count, the first of
// equal counts; the chosen slot gets list[i]. No branch on the counts.
inline Move historyPick(Move* list, int n, int i) {
    int best = i, bestValue = history[list[i] & 0xfff];
    for (int j = i + 1; j < n; j++) {
        const int v = history[list[j] & 0xfff];
        const bool better = v > bestValue;
        best = better ? j : best;
        bestValue = better ? v : bestValue;
    }
    const Move m = list[best];
    if (best != i) list[best] = list[i];
    return m;
}

// The killer of the ply at once if present, else the highest history count.
// Counts are never negative, so the first entry always makes a candidate.
inline Move spick(Move* list, int n, int i, int ply) {
    for (int j = i; j < n; j++) {
        if (list[j] == killer[ply]) {
            const Move m = list[j];
            if (j != i) list[j] = list[i];
            return m;
        }
    }
    return historyPick(list, n, i);
}

// Game moves age the ordering memory: killers move one ply nearer the root.
void ageOrdering();

}  // namespace kelvaris
