#include "search/quiesce.h"

#include "eval/eval.h"
#include "movegen/generate.h"
#include "movegen/swap.h"
#include "search/ordering.h"
#include "search/search.h"

namespace kelvaris {

uint64_t qnodes;

int staticScore(int side) { return eval(side) + (side == WHITE ? mat : -mat); }

int quiesce(u64 ch, int side, int ply, int alpha, int beta) {
    if (ply == 63) return staticScore(side);
    const int opp = side ^ 1;
    const int material = side == WHITE ? mat : -mat;
    int best = -INF;
    if (!ch) {
        if (material - QUIESCE_MARGIN >= beta) return beta;
        if (material + QUIESCE_MARGIN > alpha) {
            best = staticScore(side);
            if (best > alpha) {
                if (best >= beta) return beta;
                alpha = best;
            }
        }
    }

    Move* list = movelist[ply];
    int* n = &movenum[ply];
    *n = 0;
    const u64 pin = pinsOn(kingpos[side], side);
    if (ch) {
        generateCheckEsc(ch, ~pin, side, kingpos[side], list, n);
        if (*n == 0) return ply - INF;
    } else {
        generateCaps(0, side, kingpos[side], pin, list, n);
    }

    for (int i = 0; i < *n; i++) {
        const Move m = qpick(list, *n, i);
        // Losing captures by a heavier piece are not worth a look outside check.
        if (!ch && !PROM(m) && pval[PIECE(m)] > pval[CAP(m)] && swap(m) < 0) continue;
        doMove(m, side);
        qnodes++;
        pollOnInterval();
        // An aborted search unwinds with 0, like an aborted search node.
        if (sabort) {
            undoMove(m, side);
            return 0;
        }
        const int v = -quiesce(checkersOf(opp), opp, ply + 1, -beta, -alpha);
        undoMove(m, side);
        if (sabort) return 0;
        if (v > best) {
            if (v > alpha) {
                if (v >= beta) return beta;
                alpha = v;
            }
            best = v;
        }
    }
    if (best > -INF) return best;
    return staticScore(side);
}

}  // namespace kelvaris
