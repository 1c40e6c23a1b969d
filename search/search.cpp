#include "search/search.h"

#include "eval/eval.h"
#include "platform/clock.h"
#include "movegen/generate.h"
#include "search/iterate.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/tt.h"

namespace kelvaris {

uint64_t nodes;
int sabort;
int noabort;
Move pv[64][64];
int pvlength[64];
int nostop;
InputCheck inputCheck;
Move rootMoves[MAX_ROOT_MOVES];
int rootMoveCount;

const int nullvar[NULLVAR_SIZE] = {13, 43, 149, 519, 1809, 6311, 22027};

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

// The clock, then the front end's look at the input.
void poll() {
    if (!nostop) {
        const uint64_t elapsed = getTime() - starttime;
        if (elapsed > maxtime || (elapsed > searchtime && !noabort)) sabort = 1;
    }
    if (inputCheck && inputCheck()) sabort = 1;
}

bool isRootMove(Move m) {
    for (int i = 0; i < rootMoveCount; i++)
        if (rootMoves[i] == m) return true;
    return false;
}

Move retPVMove(int side, int n) { return isLegalMove(pv[0][n], side) ? pv[0][n] : 0; }

int search(u64 ch, int side, int depth, int ply, int alpha, int beta, int isPv, int nullOk) {
    checkPosition("at a search node");
    const int opp = side ^ 1;
    pvlength[ply] = ply;
    if (ply == 63) return staticScore(side);
    nodes++;
    pollOnInterval();
    if (sabort) return 0;

    const u64 repKey = repetitionKey(side);
    // Both tables are probed below, the move table only after the null move:
    // start both loads before the draw test so that the misses overlap it
    // and each other.
    u64 bKey = 0;
    if (depth > 0) {
        bKey = boundKey(side, depth);
        __builtin_prefetch(&hashDB[bKey & DB_INDEX]);
        __builtin_prefetch(&hashDP[repKey & DP_INDEX]);
    }
    if (ply > 0 && isDraw(repKey, 1)) return 0;
    if (depth == 0) return quiesce(ch, side, ply, alpha, beta);
    hstack[count & PLY_MASK] = repKey;

    // 1. Bounds of this position at this depth.
    int estimate = side == WHITE ? mat : -mat;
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
    const u64 pin = pinsOn(kingpos[side], side);
    if (!isPv && !ch && nullOk && depth >= 2 && bitcnt(colorb[side] & ~pieceb[PAWN] & ~pin) > 2) {
        const int reduction = nullReduction(depth, estimate - beta);
        const int savedFlags = flags;
        flags &= CASTLE_ALL;
        count += 0x401;
        const int v = search(0, opp, depth - reduction, ply + 1, -beta, -alpha, 0, 0);
        flags = savedFlags;
        count -= 0x401;
        if (!sabort && -v >= beta) {
            storeBound(bKey, -v, false);
            return beta;
        }
    }

    // 3. The move to try first.
    Move hmove = 0;
    if (ply == 0) {
        hmove = retPVMove(side, 0);
    } else {
        hmove = probeMove(repKey);
        if (!hmove && depth >= 4) {
            search(ch, side, depth - 3, ply, alpha, beta, isPv, 0);
            hmove = probeMove(repKey);
        }
    }

    // 4. Hash move, then captures (or evasions), then quiet moves.
    int best = isPv ? alpha : -32001;
    const int alphaIn = alpha;
    bool first = true;
    Move* list = movelist[ply];
    int* n = &movenum[ply];
    for (int stage = 0; stage < 3; stage++) {
        if (stage == 0) {
            if (!hmove) continue;
            list[0] = hmove;
            *n = 1;
        } else if (stage == 1) {
            *n = 0;
            if (ch)
                generateCheckEsc(ch, ~pin, side, kingpos[side], list, n);
            else
                generateCaps(0, side, kingpos[side], pin, list, n);
        } else {
            if (ch) break;
            *n = 0;
            generateNonCaps(0, side, kingpos[side], pin, list, n);
        }
        const bool reduce = stage == 2 && depth > 2 && !isPv;

        for (int i = 0; i < *n; i++) {
            // The quiet stage's first pick takes the killer wherever it stands,
            // so later picks never meet it: they go by history alone.
            Move m;
            if (stage == 2)
                m = i == 0 ? spick(list, *n, i, ply) : historyPick(list, *n, i);
            else
                m = stage == 1 ? qpick(list, *n, i) : list[i];
            if (stage > 0 && m == hmove) continue;
            if (ply == 0 && rootMoveCount && !isRootMove(m)) continue;
            doMove(m, side);
            const u64 childCh = checkersOf(opp);
            int e = 0;
            if (childCh)
                e = 1;
            else if (reduce) {
                const bool passer = PIECE(m) == PAWN && !(pawnfree[side * 64 + TO(m)] & pieceb[PAWN] & colorb[opp]);
                e = (m == killer[ply] || passer) ? 0 : -1;
            }
            const int childDepth = depth - 1 + e;
            int v;
            if (isPv && first) {
                v = -search(childCh, opp, childDepth, ply + 1, -beta, -alpha, 1, 1);
                if (ply == 0) noabort = (iter >= 2 && v < value[iter - 1] - 40) ? 1 : 0;
            } else {
                v = -search(childCh, opp, childDepth, ply + 1, -alpha - 1, -alpha, 0, 1);
                if (v > alpha && e == -1) v = -search(childCh, opp, depth - 1, ply + 1, -alpha - 1, -alpha, 0, 1);
                if (isPv && v > alpha && v < beta) v = -search(childCh, opp, childDepth, ply + 1, -beta, -alpha, 1, 1);
            }
            undoMove(m, side);
            if (sabort || v <= best) {
                first = false;
                continue;
            }
            if (v > alpha) {
                storeMove(repKey, m);
                alpha = v;
            }
            if (v >= beta) {
                if (!CAP(m)) {
                    killer[ply] = m;
                    history[m & 0xfff]++;
                }
                storeBound(bKey, v, false);
                return beta;
            }
            if (isPv) {
                pv[ply][ply] = m;
                const int len = pvlength[ply + 1];
                for (int j = ply + 1; j < len; j++) pv[ply][j] = pv[ply + 1][j];
                pvlength[ply] = len > ply + 1 ? len : ply + 1;
                if (ply == 0 && iter >= 2 && v > value[iter - 1] - 20) noabort = 0;
                if (v == 31999 - ply) return v;
            }
            first = false;
            best = v;
        }
    }

    if (first) return ch ? ply - INF : 0;
    if (isPv) {
        if (!sabort && alpha == alphaIn) storeBound(bKey, alpha, true);
    } else if (!sabort && best < beta) {
        storeBound(bKey, best, true);
    }
    return alpha;
}

}  // namespace kelvaris
