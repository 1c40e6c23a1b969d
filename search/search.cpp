#include "search/search.h"

#include "platform/clock.h"
#include "search/tt.h"

namespace kelvaris {

// Margins over beta at which a null move's reduction grows by one more ply.
constexpr int NULLVAR_SIZE = 7;
static const int nullvar[NULLVAR_SIZE] = {13, 43, 149, 519, 1809, 6311, 22027};

int nullReduction(int depth, int margin) {
    int r = 0;
    if (margin > 3) {
        r = 1;
        for (int i = 0; i < NULLVAR_SIZE; i++)
            if (nullvar[i] <= margin) r++;
    }
    const int reduction = (depth + 10 + r) / 4;
    return reduction > depth ? depth : reduction;
}

void poll(SearchThread& t) {
    SearchLimits& l = *t.limits;
    if (!l.nostop) {
        const uint64_t elapsed = getTime() - l.starttime;
        if (elapsed > l.maxtime || (elapsed > l.searchtime && !t.noabort)) abortSearch(t);
    }
    if (t.host && t.host->inputCheck(l)) abortSearch(t);
}

// m is the first move of a better line of this iteration (several lines).
static bool isExcluded(const SearchThread& t, Move m) {
    for (int i = 0; i < t.excludedCount; i++)
        if (t.excluded[i] == m) return true;
    return false;
}

Move retPVMove(SearchThread& t, int side, int n) { return isLegalMove(t, t.pv[0][n], side) ? t.pv[0][n] : 0; }

template <SearchProfile P>
int search(SearchThread& t, u64 ch, int side, int depth, int ply, int alpha, int beta, int isPv, int nullOk) {
    checkPosition(t, "at a search node");
    const int opp = side ^ 1;
    t.pvlength[ply] = ply;
    if (ply > t.seldepth) t.seldepth = ply;
    if (ply == 63) return evaluate<P>(t, side);
    t.nodes++;
    nodeCounted(t);
    if (aborted(t)) return 0;

    const u64 repKey = repetitionKey(t, side);
    // Both tables are probed below, the move table only after the null move:
    // start both loads before the draw test so that the misses overlap it
    // and each other.
    u64 bKey = 0;
    if (depth > 0) {
        bKey = boundKey(t, side, depth);
        __builtin_prefetch(&boundSlot(bKey));
        __builtin_prefetch(&moveSlot(repKey));
    }
    if (ply > 0 && isDraw(t, repKey, 1)) return 0;
    if (depth == 0) return quiesce<P>(t, ch, side, ply, alpha, beta);
    t.hstack[t.count & PLY_MASK] = repKey;

    // 1. Bounds of this position at this depth.
    int estimate = side == WHITE ? t.mat : -t.mat;
    {
        int w;
        bool upper;
        if (probeBound(bKey, &w, &upper)) {
            if (upper) {
                if (w <= alpha) return alpha;
                nullOk = 0;
            } else if (w >= beta) {
                return beta;
            }
            estimate = w;
        }
    }

    // 2. Null move: pass, and see whether the opponent still cannot reach beta.
    const u64 pin = pinsOn(t, t.kingpos[side], side);
    if (!isPv && !ch && nullOk && depth >= 2 && bitcnt(t.colorb[side] & ~t.pieceb[PAWN] & ~pin) > 2) {
        const int reduction = nullReduction(depth, estimate - beta);
        const int savedFlags = t.flags;
        t.flags &= CASTLE_ALL;
        t.count += MOVE_STEP;
        const int v = search<P>(t, 0, opp, depth - reduction, ply + 1, -beta, -alpha, 0, 0);
        t.flags = savedFlags;
        t.count -= MOVE_STEP;
        if (aborted(t)) return alpha;
        if (-v >= beta) {
            storeBound(bKey, -v, false);
            return beta;
        }
    }

    // 3. The move to try first.
    Move hmove = 0;
    if (ply == 0) {
        hmove = retPVMove(t, side, 0);
    } else {
        hmove = probeMove(repKey);
        if (!hmove && depth >= 4) {
            search<P>(t, ch, side, depth - 3, ply, alpha, beta, isPv, 0);
            if (aborted(t)) return alpha;
            hmove = probeMove(repKey);
        }
    }

    // 4. Hash move, then captures (or evasions), then quiet moves.
    int best = isPv ? alpha : -32001;
    const int alphaIn = alpha;
    bool first = true;
    Move* list = t.movelist[ply];
    int* n = &t.movenum[ply];
    for (int stage = 0; stage < 3; stage++) {
        if (stage == 0) {
            if (!hmove) continue;
            list[0] = hmove;
            *n = 1;
        } else if (stage == 1) {
            *n = 0;
            if (ch)
                generateCheckEsc(t, ch, ~pin, side, t.kingpos[side], list, n);
            else
                generateCaps(t, 0, side, t.kingpos[side], pin, list, n);
        } else {
            if (ch) break;
            *n = 0;
            generateNonCaps(t, 0, side, t.kingpos[side], pin, list, n);
        }
        const bool reduce = stage == 2 && depth > 2 && !isPv;

        for (int i = 0; i < *n; i++) {
            // The quiet stage's first pick takes the t.killer wherever it stands,
            // so later picks never meet it: they go by history alone.
            Move m;
            if (stage == 2)
                m = i == 0 ? spick(t, list, *n, i, ply) : historyPick(t, list, *n, i);
            else
                m = stage == 1 ? qpick(list, *n, i) : list[i];
            if (stage > 0 && m == hmove) continue;
            if (ply == 0) {
                if (t.limits->rootMoveCount && !isRootMove(*t.limits, m)) continue;
                if (t.excludedCount && isExcluded(t, m)) continue;
                if (t.host) t.host->rootMoveStarted(t, m, ++t.rootMovesSearched);
            }
            doMove(t, m, side);
            const u64 childCh = checkersOf(t, opp);
            int e = 0;
            if (childCh)
                e = 1;
            else if (reduce) {
                const bool passer = PIECE(m) == PAWN && !(pawnfree[side * 64 + TO(m)] & t.pieceb[PAWN] & t.colorb[opp]);
                e = (m == t.killer[ply] || passer) ? 0 : -1;
            }
            const int childDepth = depth - 1 + e;
            int v;
            if (isPv && first) {
                v = -search<P>(t, childCh, opp, childDepth, ply + 1, -beta, -alpha, 1, 1);
                // Only the best line's fall suspends the clock.
                if (ply == 0 && !t.excludedCount) t.noabort = (t.iter >= 2 && v < t.value[t.iter - 1] - 40) ? 1 : 0;
            } else {
                v = -search<P>(t, childCh, opp, childDepth, ply + 1, -alpha - 1, -alpha, 0, 1);
                if (v > alpha && e == -1) v = -search<P>(t, childCh, opp, depth - 1, ply + 1, -alpha - 1, -alpha, 0, 1);
                if (isPv && v > alpha && v < beta) v = -search<P>(t, childCh, opp, childDepth, ply + 1, -beta, -alpha, 1, 1);
            }
            undoMove(t, m, side);
            // Stopped: what the completed moves reached stands, and the
            // moves left would only count nodes that are thrown away.
            if (aborted(t)) return alpha;
            if (v <= best) {
                first = false;
                continue;
            }
            if (v > alpha) {
                storeMove(repKey, m);
                alpha = v;
            }
            if (v >= beta) {
                if (!CAP(m)) rememberCutoff(t, m, ply);
                storeBound(bKey, v, false);
                return beta;
            }
            if (isPv) {
                t.pv[ply][ply] = m;
                const int len = t.pvlength[ply + 1];
                for (int j = ply + 1; j < len; j++) t.pv[ply][j] = t.pv[ply + 1][j];
                t.pvlength[ply] = len > ply + 1 ? len : ply + 1;
                if (ply == 0 && !t.excludedCount && t.iter >= 2 && v > t.value[t.iter - 1] - 20) t.noabort = 0;
                if (v == 31999 - ply) return v;
            }
            first = false;
            best = v;
        }
    }

    if (first) return ch ? ply - INF : 0;
    if (isPv) {
        if (!aborted(t) && alpha == alphaIn) storeBound(bKey, alpha, true);
    } else if (!aborted(t) && best < beta) {
        storeBound(bKey, best, true);
    }
    return alpha;
}

template int search<SearchProfile::Classic>(SearchThread&, u64, int, int, int, int, int, int, int);
template int search<SearchProfile::Extended>(SearchThread&, u64, int, int, int, int, int, int, int);

}  // namespace kelvaris
