/*
 * Plays out captures, or check evasions when ch is set, by negated recursion and returns a score
 * from the side to move's view. Out of check a side may stand on its static score instead of
 * capturing. Moves are made on the thread's one board, so each doMove is undone before any return.
 */
#include "search/quiesce.h"

#include "eval/eval.h"
#include "movegen/swap.h"

namespace kelvaris {

int staticScore(SearchThread& t, int side) {
    t.evals++;
    return eval(t, side) + (side == WHITE ? t.mat : -t.mat);
}

template <SearchProfile P>
int quiesce(SearchThread& t, u64 ch, int side, int ply, int alpha, int beta) {
    if (ply > t.seldepth) t.seldepth = ply;
    if (ply == 63) return evaluate<P>(t, side);
    const int opp = side ^ 1;
    const int material = side == WHITE ? t.mat : -t.mat;
    int best = -INF;
    if (!ch) {
        // Material alone can settle the node without an evaluation: with beta 250, material 450
        // already returns beta.
        if (material - QUIESCE_MARGIN >= beta) return beta;
        if (material + QUIESCE_MARGIN > alpha) {
            best = evaluate<P>(t, side);
            if (best > alpha) {
                if (best >= beta) return beta;
                alpha = best;
            }
        }
    }

    Move* list = t.movelist[ply];
    int* n = &t.movenum[ply];
    *n = 0;
    const u64 pin = pinsOn(t, t.kingpos[side], side);
    if (ch) {
        generateCheckEsc(t, ch, ~pin, side, t.kingpos[side], list, n);
        // No evasion means mate: at ply 3 this gives -31997, so a later mate costs the mated side
        // less.
        if (*n == 0) return ply - INF;
    } else {
        generateCaps(t, 0, side, t.kingpos[side], pin, list, n);
    }

    for (int i = 0; i < *n; i++) {
        const Move m = qpick(list, *n, i);
        // Losing captures by a heavier piece are not worth a look outside check.
        if (!ch && !PROM(m) && pval[PIECE(m)] > pval[CAP(m)] && swap(t, m) < 0) continue;
        doMove(t, m, side);
        t.qnodes++;
        nodeCounted(t);
        // An aborted search unwinds with 0, like an aborted search node.
        if (aborted(t)) {
            undoMove(t, m, side);
            return 0;
        }
        const int v = -quiesce<P>(t, checkersOf(t, opp), opp, ply + 1, -beta, -alpha);
        undoMove(t, m, side);
        if (aborted(t)) return 0;
        if (v > best) {
            if (v > alpha) {
                if (v >= beta) return beta;
                alpha = v;
            }
            best = v;
        }
    }
    // best is still -INF when the evaluation was skipped above and no capture was searched, so the
    // static score is computed now.
    if (best > -INF) return best;
    return evaluate<P>(t, side);
}

template int quiesce<SearchProfile::Classic>(SearchThread&, u64, int, int, int, int);
template int quiesce<SearchProfile::Extended>(SearchThread&, u64, int, int, int, int);

}  // namespace kelvaris
