// Picking the next move to search: victims first, then killer and history.
#pragma once
#include <cstdint>
#include "board/moves.h"

namespace kelvaris {

constexpr int KILLER_SLOTS = 128;
constexpr int HISTORY_SIZE = 4096;

// What the search remembers about quiet moves: the killer of each ply and a
// cut-off count per pair of squares. The game keeps it between searches and
// ages it with every game move.
struct Ordering {
    Move killer[KILLER_SLOTS];
    int32_t history[HISTORY_SIZE];
};

// Chooses among list[i..n-1] the move of the highest score, the first of
// equal scores; the chosen slot gets list[i].
template <class Score>
inline Move pickBy(Move* list, int n, int i, Score score) {
    int best = i, bestValue = score(list[i]);
    for (int j = i + 1; j < n; j++) {
        const int v = score(list[j]);
        if (v > bestValue) {
            bestValue = v;
            best = j;
        }
    }
    const Move m = list[best];
    if (best != i) list[best] = list[i];
    return m;
}

// Chooses among list[i..n-1] the move taking the most valuable piece; the
// chosen slot gets list[i].
inline Move qpick(Move* list, int n, int i) {
    return pickBy(list, n, i, [](Move m) { return pval[CAP(m)]; });
}

// Among list[i..n-1] the move with the highest history count, the first of
// equal counts; the chosen slot gets list[i]. No branch on the counts.
inline Move historyPick(const Ordering& o, Move* list, int n, int i) {
    int best = i, bestValue = o.history[list[i] & 0xfff];
    for (int j = i + 1; j < n; j++) {
        const int v = o.history[list[j] & 0xfff];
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
inline Move spick(const Ordering& o, Move* list, int n, int i, int ply) {
    for (int j = i; j < n; j++) {
        if (list[j] == o.killer[ply]) {
            const Move m = list[j];
            if (j != i) list[j] = list[i];
            return m;
        }
    }
    return historyPick(o, list, n, i);
}

// A quiet move that cut off: the ply's killer, one more count. A count that
// has reached the top stays there (hours of analysis can get that far).
inline void rememberCutoff(Ordering& o, Move m, int ply) {
    o.killer[ply] = m;
    int32_t& h = o.history[m & 0xfff];
    if (h < INT32_MAX) h++;
}

// Game moves age the ordering memory: killers move one ply nearer the root,
// the counts start again.
void ageOrdering(Ordering& o);

}  // namespace kelvaris
