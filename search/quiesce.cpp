#include "search/quiesce.h"

#include "eval/eval.h"
#include "movegen/swap.h"
#include "search/xtable.h"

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
    // The extended search's table serves quiescence too: a bound of any
    // depth holds here, and the entry keeps the static score.
    constexpr bool QT = has<P>(X_QUIESCE_TABLE) && has<P>(X_TABLE);
    u64 key = 0;
    int stored = XNO_EVAL;
    const int alphaIn = alpha;
    if constexpr (QT) {
        key = repetitionKey(t, side);
        XEntry e;
        if (xProbe(key, &e)) {
            const int w = xFromTable(e.score, ply);
            if (e.bound == XB_LOWER && w >= beta) return beta;
            if (e.bound == XB_UPPER && w <= alpha) return alpha;
            if (e.bound == XB_EXACT) return w >= beta ? beta : (w <= alpha ? alpha : w);
            stored = e.eval;
        }
    }
    if (!ch) {
        if (material - QUIESCE_MARGIN >= beta) return beta;
        if (material + QUIESCE_MARGIN > alpha) {
            best = stored != XNO_EVAL ? stored : evaluate<P>(t, side);
            if constexpr (QT) stored = best;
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
                if (v >= beta) {
                    if constexpr (QT) xStore(key, m, xToTable(v, ply), stored, 0, XB_LOWER);
                    return beta;
                }
                alpha = v;
            }
            best = v;
        }
    }
    if constexpr (QT) {
        if (best > -INF)
            xStore(key, 0, xToTable(alpha > alphaIn ? best : alphaIn, ply), stored, 0, alpha > alphaIn ? XB_EXACT : XB_UPPER);
    }
    if (best > -INF) return best;
    return evaluate<P>(t, side);
}

template int quiesce<SearchProfile::Classic>(SearchThread&, u64, int, int, int, int);
template int quiesce<SearchProfile::Extended>(SearchThread&, u64, int, int, int, int);

}  // namespace kelvaris
