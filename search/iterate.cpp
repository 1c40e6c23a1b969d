#include "search/iterate.h"

#include <cstring>

#include "movegen/generate.h"
#include "platform/clock.h"
#include "search/search.h"
#include "search/xtable.h"

namespace kelvaris {

unsigned xAge = 0;

void newSearch(SearchThread& t) {
    t.value[0] = 0;
    t.iter = 0;
    t.sabort.store(0, std::memory_order_relaxed);
    t.evals = 0;
    t.nodes = 0;
    t.qnodes = 0;
    std::memset(&t.ext, 0, sizeof(t.ext));
    t.rootValue = 0;
    t.doneDepth = 0;
    t.failedLow = false;
    publishCounts(t);
}

template <SearchProfile P>
int searchIteration(SearchThread& t, u64 ch) {
    if constexpr (has<P>(X_ASPIRATION)) {
        // A window around the last value; widened on the side it fails.
        const int last = t.rootValue;
        t.failedLow = false;
        if (t.iter >= 5 && last > -XMATE && last < XMATE) {
            int delta = 18, alpha = last - delta, beta = last + delta, failedAt = 0;
            for (;;) {
                const int length = t.pvlength[0];
                const int v = search<P>(t, ch, t.onmove, t.iter, 0, alpha, beta, 1, 0);
                if (aborted(t)) {
                    // Stopped searching again after a fail low before any
                    // move reached the lowered window: the line stands, and
                    // all the iteration knows of its value is that bound.
                    if (t.failedLow && t.pvlength[0] == 0) {
                        t.pvlength[0] = length;
                        return failedAt;
                    }
                    t.failedLow = false;
                    return v;
                }
                t.failedLow = v <= alpha;
                if (v <= alpha) {
                    // The line stands as it was: nothing reached alpha.
                    t.pvlength[0] = length;
                    failedAt = v;
                    beta = (alpha + beta) / 2;
                    alpha = v - delta < -INF ? -INF : v - delta;
                } else if (v >= beta) {
                    beta = v + delta > INF ? INF : v + delta;
                } else {
                    return v;
                }
                delta += delta;
                if (delta > 600) {
                    alpha = -INF;
                    beta = INF;
                }
            }
        }
    }
    return search<P>(t, ch, t.onmove, t.iter, 0, -INF, INF, 1, 0);
}
template int searchIteration<SearchProfile::Classic>(SearchThread&, u64);
template int searchIteration<SearchProfile::Extended>(SearchThread&, u64);

// The root moves a search of several lines may choose from.
static int rootMoveCount(SearchThread& t, const SearchLimits& limits) {
    Move list[MAX_MOVES];
    const int n = generateLegal(t, t.onmove, list);
    if (!limits.rootMoveCount) return n;
    int allowed = 0;
    for (int i = 0; i < n; i++) allowed += isRootMove(limits, list[i]);
    return allowed;
}

static void keepLine(RootLine& line, const SearchThread& t, int value, bool cut) {
    copyMainLine(line, t);
    line.value = value;
    // Cut short, the value is what the moves searched reached, or, after a
    // fail low, the bound the window failed at.
    line.upperBound = cut && t.failedLow;
    line.lowerBound = cut && !t.failedLow;
}

// One iteration of a search of several lines: line k without the first
// moves of the lines before it, each starting from its own line of the last
// iteration. Returns the best line's value; t.pv[0] is left holding it.
template <SearchProfile P>
static int searchLines(SearchThread& t, u64 ch, int wanted) {
    RootLine* lines = t.lines;
    int done = 0;
    for (int k = 0; k < wanted; k++) {
        if (k < t.lineCount) followLine(t, lines[k]);
        t.rootMovesSearched = 0;  // numbered within the line
        t.excludedCount = k;
        for (int i = 0; i < k; i++) t.excluded[i] = lines[i].pv[0];
        const int v = search<P>(t, ch, t.onmove, t.iter, 0, -INF, INF, 1, 0);
        if (aborted(t) && t.pvlength[0] == 0) break;
        keepLine(lines[k], t, v, aborted(t));
        done = k + 1;
        if (aborted(t)) break;
    }
    t.excludedCount = 0;
    // A cut-short iteration keeps the last iteration's lines it did not reach.
    if (done > t.lineCount) t.lineCount = done;
    // Best first; a later line can come out above an earlier one.
    for (int i = 1; i < t.lineCount; i++)
        for (int j = i; j > 0 && lines[j].value > lines[j - 1].value; j--) {
            const RootLine swapped = lines[j];
            lines[j] = lines[j - 1];
            lines[j - 1] = swapped;
        }
    if (done == 0) {
        t.pvlength[0] = 0;
        return 0;
    }
    followLine(t, lines[0]);
    return lines[0].value;
}

template <SearchProfile P>
static int iterate(SearchThread& t, u64 ch, SearchLimits& limits, SearchHost* host, uint64_t nodeShare) {
    t.limits = &limits;
    t.host = host;
    t.nodeLimit = nodeShare ? nodeShare : ~0ULL;
    const int depthLimit = clampDepth(limits.depth);
    int wanted = limits.multiPv < 1 ? 1 : (limits.multiPv > MAX_MULTIPV ? MAX_MULTIPV : limits.multiPv);
    if (wanted > 1) {
        const int n = rootMoveCount(t, limits);
        if (wanted > n) wanted = n > 0 ? n : 1;
    }
    t.lineCount = 0;
    int elapsed = 0;
    for (t.iter = 1; t.iter <= depthLimit; t.iter++) {
        t.noabort = 0;
        t.seldepth = 0;
        t.rootMovesSearched = 0;
        if (wanted == 1) {
            t.value[t.iter] = searchIteration<P>(t, ch);
            if (t.pvlength[0] > 0) {
                keepLine(t.lines[0], t, t.value[t.iter], aborted(t));
                t.lineCount = 1;
            }
        } else {
            t.value[t.iter] = searchLines<P>(t, ch, wanted);
        }
        elapsed = static_cast<int>(getTime() - limits.starttime);
        // Stopped before its first root move was done: nothing to show.
        if (aborted(t) && t.pvlength[0] == 0) {
            t.iter--;
            break;
        }
        if (t.pvlength[0] > 0 && host && host->iterationReport(t, elapsed)) break;
        const int v = t.value[t.iter];
        if (!aborted(t)) {
            t.rootValue = v;
            t.doneDepth = t.iter;
        }
        if (limits.mate > 0 && !aborted(t) && v >= INF - (2 * limits.mate - 1)) break;
        if (!limits.nostop) {
            if (t.iter >= INF - v) break;  // a mate within the searched depth
            if (!limits.fixedTime && static_cast<uint64_t>(elapsed) > limits.searchtime / 2) break;
        }
        if (aborted(t)) break;
    }
    // An iteration stopped before its first root move leaves the line of the
    // one before: the move played and the reply expected are that line's.
    if (t.pvlength[0] == 0 && t.lineCount > 0) followLine(t, t.lines[0]);
    t.host = nullptr;
    t.limits = nullptr;
    return elapsed;
}

int think(SearchThread& t, u64 ch, SearchLimits& limits, SearchHost* host, uint64_t nodeShare) {
    if (limits.profile == SearchProfile::Extended)
        return iterate<SearchProfile::Extended>(t, ch, limits, host, nodeShare);
    return iterate<SearchProfile::Classic>(t, ch, limits, host, nodeShare);
}

}  // namespace kelvaris
