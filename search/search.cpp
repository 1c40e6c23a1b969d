#include "search/search.h"

#include "movegen/swap.h"
#include "platform/clock.h"
#include "search/tt.h"
#include "search/xtable.h"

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

// Late-move reductions of the extended search, by remaining depth and the
// number of the move: log(depth) * log(number) / 2.2, in plies, rounded. In
// integers (thousandths of the logarithms), so that every platform's build
// reduces alike and the bench counts agree.
static const int16_t log1000[64] = {
    0,    0,    693,  1099, 1386, 1609, 1792, 1946, 2079, 2197, 2303, 2398, 2485, 2565, 2639, 2708,
    2773, 2833, 2890, 2944, 2996, 3045, 3091, 3135, 3178, 3219, 3258, 3296, 3332, 3367, 3401, 3434,
    3466, 3497, 3526, 3555, 3584, 3611, 3638, 3664, 3689, 3714, 3738, 3761, 3784, 3807, 3829, 3850,
    3871, 3892, 3912, 3932, 3951, 3970, 3989, 4007, 4025, 4043, 4060, 4078, 4094, 4111, 4127, 4143};
inline int lmrReduction(int depth, int number) {
    const int d = depth < 64 ? depth : 63, n = number < 64 ? number : 63;
    return (log1000[d] * log1000[n] + 1100000) / 2200000;
}

// A bonus or malus pulled toward zero as the entry grows, so that an entry
// never leaves +-HISTORY_MAX.
inline void gravity(int16_t& h, int bonus) {
    h = static_cast<int16_t>(h + bonus - h * (bonus < 0 ? -bonus : bonus) / HISTORY_MAX);
}

// The quiet moves of the extended search in order: the ply's killer, the
// counter-move of the move before, then by history.
inline Move xQuietPick(const SearchThread& t, Move* list, int n, int i, int side, Move killer, Move counter) {
    return pickBy(list, n, i, [&](Move m) {
        return m == killer ? 1 << 20 : (m == counter ? 1 << 19 : t.ext.history[side][m & 0xfff]);
    });
}

// Captures by victim, then by capture history among equal victims.
inline Move xCapturePick(const SearchThread& t, Move* list, int n, int i) {
    return pickBy(list, n, i, [&](Move m) {
        return pval[CAP(m)] * 64 + t.ext.captureHistory[PIECE(m)][TO(m)][CAP(m)] / 512;
    });
}

template <SearchProfile P>
int search(SearchThread& t, u64 ch, int side, int depth, int ply, int alpha, int beta, int isPv, int nullOk) {
    constexpr bool X = P == SearchProfile::Extended;
    constexpr bool XT = has<P>(X_TABLE);
    checkPosition(t, "at a search node");
    const int opp = side ^ 1;
    t.pvlength[ply] = ply;
    if (ply > t.seldepth) t.seldepth = ply;
    if (ply == 63) return evaluate<P>(t, side);
    t.nodes++;
    nodeCounted(t);
    if (aborted(t)) return 0;
    if constexpr (X) {
        if (depth < 0) depth = 0;
    }

    const u64 repKey = repetitionKey(t, side);
    // Both tables are probed below, the move table only after the null move:
    // start both loads before the draw test so that the misses overlap it
    // and each other.
    u64 bKey = 0;
    if (depth > 0) {
        if constexpr (XT) {
            __builtin_prefetch(xCluster(repKey));
        } else {
            bKey = boundKey(t, side, depth);
            __builtin_prefetch(&boundSlot(bKey));
            __builtin_prefetch(&moveSlot(repKey));
        }
    }
    if (ply > 0 && isDraw(t, repKey, 1)) return 0;
    if (depth == 0) return quiesce<P>(t, ch, side, ply, alpha, beta);
    t.hstack[t.count & PLY_MASK] = repKey;

    // 1. Bounds of this position at this depth.
    int estimate = side == WHITE ? t.mat : -t.mat;
    Move excludedMove = 0;
    XEntry tte{0, 0, XNO_EVAL, 0, XB_NONE};
    bool ttHit = false;
    if constexpr (X) excludedMove = t.ext.excluded[ply];
    if constexpr (XT) {
        if (!excludedMove && xProbe(repKey, &tte)) {
            ttHit = true;
            const int w = xFromTable(tte.score, ply);
            tte.score = w;
            if (!isPv && tte.depth >= depth) {
                if (tte.bound == XB_LOWER && w >= beta) return beta;
                if (tte.bound == XB_UPPER && w <= alpha) return alpha;
                if (tte.bound == XB_EXACT) return w >= beta ? beta : (w <= alpha ? alpha : w);
            }
            if (tte.bound == XB_UPPER && w < beta) nullOk = 0;
        }
    } else {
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

    // The extended search judges the node by its static score.
    int staticEval = -INF;
    bool improving = false;
    if constexpr (X) {
        if (!ch) staticEval = ttHit && tte.eval != XNO_EVAL ? tte.eval : evaluate<P>(t, side);
        t.ext.eval[ply] = staticEval;
        // Near the root there is nothing to compare with: count it as improving.
        if constexpr (has<P>(X_IMPROVING))
            improving = !ch && (ply < 2 || t.ext.eval[ply - 2] == -INF || staticEval > t.ext.eval[ply - 2]);
        if constexpr (XT) estimate = staticEval;
        if (ply + 1 < MAX_PLY) t.ext.excluded[ply + 1] = 0;
        if (!isPv && !ch && !excludedMove && staticEval > -XMATE && beta < XMATE && beta > -XMATE) {
            if constexpr (has<P>(X_STATIC_NULL)) {
                if (depth <= 7 && staticEval - 85 * (depth - improving) >= beta) return beta;
            }
            if constexpr (has<P>(X_RAZOR)) {
                if (depth <= 3 && staticEval + 200 + 200 * depth <= alpha) {
                    const int v = quiesce<P>(t, ch, side, ply, alpha, beta);
                    if (aborted(t)) return alpha;
                    if (v <= alpha) return alpha;
                }
            }
        }
    }

    // 2. Null move: pass, and see whether the opponent still cannot reach beta.
    const u64 pin = pinsOn(t, t.kingpos[side], side);
    bool nullTry = !isPv && !ch && nullOk && depth >= 2 && bitcnt(t.colorb[side] & ~t.pieceb[PAWN] & ~pin) > 2;
    if constexpr (has<P>(X_NULL_MOVE)) nullTry = nullTry && !excludedMove && staticEval >= beta;
    if (nullTry) {
        int reduction = nullReduction(depth, estimate - beta);
        if constexpr (has<P>(X_NULL_MOVE)) {
            const int margin = (staticEval - beta) / 200;
            reduction = 3 + depth / 4 + (margin > 3 ? 3 : margin);
            if (reduction > depth) reduction = depth;
        }
        const int savedFlags = t.flags;
        t.flags &= CASTLE_ALL;
        t.count += MOVE_STEP;
        if constexpr (X) t.ext.played[ply] = 0;
        const int v = search<P>(t, 0, opp, depth - reduction, ply + 1, -beta, -alpha, 0, 0);
        t.flags = savedFlags;
        t.count -= MOVE_STEP;
        if (aborted(t)) return alpha;
        if (-v >= beta) {
            bool holds = true;
            if constexpr (has<P>(X_NULL_MOVE)) {
                // Deep down a pass that holds may be zugzwang: the side's own search must agree.
                if (depth >= 12) {
                    const int w = search<P>(t, ch, side, depth - reduction, ply, beta - 1, beta, 0, 0);
                    if (aborted(t)) return alpha;
                    holds = w >= beta;
                }
            }
            if (holds) {
                if constexpr (XT)
                    xStore(repKey, 0, xToTable(-v >= XMATE ? beta : -v, ply), staticEval, depth, XB_LOWER);
                else
                    storeBound(bKey, -v, false);
                return beta;
            }
        }
    }

    // 3. The move to try first.
    Move hmove = 0;
    if (ply == 0) {
        hmove = retPVMove(t, side, 0);
    } else {
        if constexpr (XT)
            hmove = ttHit ? tte.move : 0;
        else
            hmove = probeMove(repKey);
        if (!hmove && depth >= 4) {
            search<P>(t, ch, side, depth - 3, ply, alpha, beta, isPv, 0);
            if (aborted(t)) return alpha;
            if constexpr (XT) {
                XEntry e;
                if (xProbe(repKey, &e)) hmove = e.move;
            } else {
                hmove = probeMove(repKey);
            }
        }
    }
    if (hmove == excludedMove) hmove = 0;

    // 4. Hash move, then captures (or evasions), then quiet moves.
    int best = isPv ? alpha : -32001;
    const int alphaIn = alpha;
    bool first = true;
    Move* list = t.movelist[ply];
    int* n = &t.movenum[ply];
    // What the extended search counts and remembers of the moves tried.
    int moveCount = 0, quietCount = 0, captureCount = 0;
    Move quiets[64], captures[32];
    Move bestMove = 0;
    Move counter = 0;
    if constexpr (has<P>(X_HISTORY)) {
        const Move before = ply > 0 ? t.ext.played[ply - 1] : 0;
        if (before) counter = t.ext.counter[PIECE(before)][TO(before)];
    }
    bool skipQuiets = false;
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
            if (skipQuiets) break;
            *n = 0;
            generateNonCaps(t, 0, side, t.kingpos[side], pin, list, n);
        }
        const bool reduce = stage == 2 && depth > 2 && !isPv;

        for (int i = 0; i < *n; i++) {
            // The quiet stage's first pick takes the t.killer wherever it stands,
            // so later picks never meet it: they go by history alone.
            Move m;
            if constexpr (has<P>(X_HISTORY)) {
                if (stage == 2)
                    m = xQuietPick(t, list, *n, i, side, t.killer[ply], counter);
                else
                    m = stage == 1 && !ch ? xCapturePick(t, list, *n, i) : (stage == 1 ? qpick(list, *n, i) : list[i]);
            } else {
                if (stage == 2)
                    m = i == 0 ? spick(t, list, *n, i, ply) : historyPick(t, list, *n, i);
                else
                    m = stage == 1 ? qpick(list, *n, i) : list[i];
            }
            if (stage > 0 && m == hmove) continue;
            if constexpr (X) {
                if (m == excludedMove) continue;
            }
            if (ply == 0) {
                if (t.limits->rootMoveCount && !isRootMove(*t.limits, m)) continue;
                if (t.excludedCount && isExcluded(t, m)) continue;
                if (t.host) t.host->rootMoveStarted(t, m, ++t.rootMovesSearched);
            }
            const bool quiet = !CAP(m) && !PROM(m);
            // The extended search skips late and hopeless moves near the leaves.
            bool futile = false;
            if constexpr (X) {
                if (ply > 0 && !ch && !first && best > -XMATE) {
                    if (quiet && m != t.killer[ply] && m != counter) {
                        if constexpr (has<P>(X_LATE_PRUNING)) {
                            // Not on the principal variation, where a late check may mate.
                            if (!isPv && depth <= 8 &&
                                quietCount >= (improving ? 4 + depth * depth : 2 + depth * depth / 2)) {
                                skipQuiets = true;
                                break;
                            }
                        }
                        if constexpr (has<P>(X_FUTILITY)) futile = depth <= 6 && staticEval + 100 + 100 * depth <= alpha;
                        if constexpr (has<P>(X_SEE_PRUNING)) {
                            if (depth <= 7 && swapIfReached(t, m) < -50 * depth) continue;
                        }
                    } else if (!quiet && stage == 1) {
                        if constexpr (has<P>(X_SEE_PRUNING)) {
                            // Taking as much as the piece is worth never loses.
                            if (depth <= 6 && pval[CAP(m)] < pval[PIECE(m)] && swap(t, m) < -100 * depth) continue;
                        }
                    }
                }
            }
            // The hash move alone holds up: search it a ply deeper.
            int singular = 0;
            if constexpr (has<P>(X_SINGULAR) && XT) {
                if (stage == 0 && ply > 0 && depth >= 8 && !excludedMove && ttHit && tte.move == m &&
                    tte.depth >= depth - 3 && tte.bound != XB_UPPER && tte.score < XMATE && tte.score > -XMATE) {
                    const int sBeta = tte.score - 2 * depth;
                    t.ext.excluded[ply] = m;
                    const int v = search<P>(t, ch, side, (depth - 1) / 2, ply, sBeta - 1, sBeta, 0, 0);
                    t.ext.excluded[ply] = 0;
                    if (aborted(t)) return alpha;
                    // The test searched this ply's lists over.
                    list[0] = m;
                    *n = 1;
                    if (v < sBeta)
                        singular = 1;
                    else if (sBeta >= beta)
                        return beta;  // more than one move reaches beta
                }
            }
            doMove(t, m, side);
            if constexpr (X) t.ext.played[ply] = m;
            const u64 childCh = checkersOf(t, opp);
            if (futile && !childCh) {
                undoMove(t, m, side);
                continue;
            }
            // The child probes the table at once: start its load here, so
            // that the miss overlaps the work before the call.
            if constexpr (XT) {
                if (depth >= 2) __builtin_prefetch(xCluster(repetitionKey(t, opp)));
            }
            moveCount++;
            int e = 0;
            if (childCh)
                e = 1;
            else if constexpr (has<P>(X_LMR)) {
                if (depth >= 3 && moveCount > 1 + isPv && quiet) {
                    int r = lmrReduction(depth, moveCount);
                    r += !isPv;
                    r += !improving;
                    if (m == t.killer[ply] || m == counter) r--;
                    r -= t.ext.history[side][m & 0xfff] / 6000;
                    if (r > depth - 2) r = depth - 2;
                    e = r > 0 ? -r : 0;
                }
            } else if (reduce) {
                const bool passer = PIECE(m) == PAWN && !(pawnfree[side * 64 + TO(m)] & t.pieceb[PAWN] & t.colorb[opp]);
                e = (m == t.killer[ply] || passer) ? 0 : -1;
            }
            if (singular && e < 1) e = 1;
            const int childDepth = depth - 1 + e;
            int v;
            if (isPv && first) {
                v = -search<P>(t, childCh, opp, childDepth, ply + 1, -beta, -alpha, 1, 1);
                // Only the best line's fall suspends the clock.
                if (ply == 0 && !t.excludedCount) t.noabort = (t.iter >= 2 && v < t.value[t.iter - 1] - 40) ? 1 : 0;
            } else {
                v = -search<P>(t, childCh, opp, childDepth, ply + 1, -alpha - 1, -alpha, 0, 1);
                if (v > alpha && e < 0) v = -search<P>(t, childCh, opp, depth - 1, ply + 1, -alpha - 1, -alpha, 0, 1);
                if (isPv && v > alpha && v < beta) v = -search<P>(t, childCh, opp, depth - 1 + (e > 0 ? e : 0), ply + 1, -beta, -alpha, 1, 1);
            }
            undoMove(t, m, side);
            // Stopped: what the completed moves reached stands, and the
            // moves left would only count nodes that are thrown away.
            if (aborted(t)) return alpha;
            if constexpr (X) {
                if (v >= beta && ply == 0) {
                    // A root move that fails high leads the next window's search.
                    t.pv[0][0] = m;
                    t.pvlength[0] = 1;
                }
            }
            if (v <= best) {
                first = false;
                if constexpr (has<P>(X_HISTORY)) {
                    if (quiet && quietCount < 64) quiets[quietCount] = m;
                    else if (!quiet && captureCount < 32) captures[captureCount++] = m;
                }
                if (quiet) quietCount++;
                continue;
            }
            if (v > alpha) {
                if constexpr (XT)
                    bestMove = m;
                else
                    storeMove(repKey, m);
                alpha = v;
            }
            if (v >= beta) {
                if constexpr (has<P>(X_HISTORY)) {
                    const int bonus = depth * depth > 1200 ? 1200 : depth * depth;
                    if (quiet) {
                        t.killer[ply] = m;
                        gravity(t.ext.history[side][m & 0xfff], bonus);
                        for (int k = 0; k < quietCount && k < 64; k++) gravity(t.ext.history[side][quiets[k] & 0xfff], -bonus);
                        const Move before = ply > 0 ? t.ext.played[ply - 1] : 0;
                        if (before) t.ext.counter[PIECE(before)][TO(before)] = m;
                    } else {
                        gravity(t.ext.captureHistory[PIECE(m)][TO(m)][CAP(m)], bonus);
                    }
                    for (int k = 0; k < captureCount; k++)
                        gravity(t.ext.captureHistory[PIECE(captures[k])][TO(captures[k])][CAP(captures[k])], -bonus);
                } else {
                    if (!CAP(m)) rememberCutoff(t, m, ply);
                }
                if constexpr (XT) {
                    if (!excludedMove) xStore(repKey, m, xToTable(v, ply), staticEval, depth, XB_LOWER);
                } else {
                    storeBound(bKey, v, false);
                }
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
            if constexpr (has<P>(X_HISTORY)) {
                if (quiet && quietCount < 64) quiets[quietCount] = m;
                else if (!quiet && captureCount < 32) captures[captureCount++] = m;
            }
            if (quiet) quietCount++;
        }
    }

    if (first) {
        if constexpr (X) {
            // Every move left out by the singular test: a fail low, not a mate.
            if (excludedMove) return alpha;
        }
        return ch ? ply - INF : 0;
    }
    if constexpr (XT) {
        if (!aborted(t) && !excludedMove) {
            if (alpha > alphaIn)
                xStore(repKey, bestMove, xToTable(alpha, ply), staticEval, depth, XB_EXACT);
            else
                xStore(repKey, 0, xToTable(isPv ? alpha : best, ply), staticEval, depth, XB_UPPER);
        }
    } else if (isPv) {
        if (!aborted(t) && alpha == alphaIn) storeBound(bKey, alpha, true);
    } else if (!aborted(t) && best < beta) {
        storeBound(bKey, best, true);
    }
    return alpha;
}

template int search<SearchProfile::Classic>(SearchThread&, u64, int, int, int, int, int, int, int);
template int search<SearchProfile::Extended>(SearchThread&, u64, int, int, int, int, int, int, int);

}  // namespace kelvaris
