#include "search/iterate.h"

#include "eval/eval.h"
#include "platform/clock.h"
#include "search/quiesce.h"
#include "search/search.h"

namespace kelvaris {

uint64_t searchtime;
uint64_t maxtime;
uint64_t starttime;
int iter;
int value[64];

int clampDepth(int depthLimit) {
    if (depthLimit < 1) return 1;
    return depthLimit > MAX_SEARCH_DEPTH ? MAX_SEARCH_DEPTH : depthLimit;
}

void setTimeBudget(int timeLeft, int movesPerControl, int incrementMs, int fixedSeconds) {
    // A clock already past zero leaves no time, not an endless budget, and a
    // negative increment adds none. In 64 bits nothing an int can hold
    // overflows here.
    const int64_t left = timeLeft < 0 ? 0 : timeLeft;
    const int64_t add = incrementMs < 0 ? 0 : incrementMs;
    const int fullMoves = (count & PLY_MASK) >> 1;
    const int mps = movesPerControl;
    const int64_t h = mps > 0 ? int64_t{mps} + 1 - fullMoves % mps : 32;
    searchtime = static_cast<uint64_t>((10 * left) / h + add);
    maxtime = static_cast<uint64_t>(add ? 3 * left : 2 * left);
    // A fixed time per move is the GUI's hard limit too: keep back enough for
    // the poll interval and the trip through the pipes, or every move loses on time.
    if (fixedSeconds > 0) searchtime = maxtime = 1000 * static_cast<uint64_t>(fixedSeconds) - FIXED_TIME_RESERVE_MS;
}

void setClockBudget(int64_t timeLeft, int64_t increment, int movesToGo, int64_t overhead) {
    // What the GUI and the pipes take is not ours. A clock below the overhead
    // still gets a millisecond: the search then stops after its first iteration.
    int64_t left = timeLeft - (overhead < 0 ? 0 : overhead);
    if (left < 1) left = 1;
    const int64_t add = increment < 0 ? 0 : increment;
    const int64_t h = movesToGo > 0 ? static_cast<int64_t>(movesToGo) + 1 : 32;
    const int64_t soft = left / h + add;
    // The hard limit stays a share of what is left, so an increment larger
    // than the remaining time cannot overdraw the clock.
    int64_t hard = (add ? 3 : 2) * left / 10;
    if (hard < 1) hard = 1;
    searchtime = static_cast<uint64_t>(soft < hard ? soft : hard);
    maxtime = static_cast<uint64_t>(hard);
}

void setMoveTimeBudget(int64_t moveTime, int64_t overhead) {
    int64_t t = moveTime - (overhead < 0 ? 0 : overhead);
    if (t < 1) t = 1;
    searchtime = maxtime = static_cast<uint64_t>(t);
}

void setNoBudget() { searchtime = maxtime = ~0ULL >> 1; }

IterationReport iterationReport;

void newSearch() {
    value[0] = 0;
    iter = 0;
    sabort = 0;
    eval1 = 0;
    nodes = 0;
    qnodes = 0;
}

int think(u64 ch, int depthLimit) {
    int elapsed = 0;
    for (iter = 1; iter <= depthLimit; iter++) {
        noabort = 0;
        value[iter] = search(ch, onmove, iter, 0, -INF, INF, 1, 0);
        elapsed = static_cast<int>(getTime() - starttime);
        // Stopped before its first root move was done: nothing to show.
        if (sabort && pvlength[0] == 0) {
            iter--;
            break;
        }
        if (pvlength[0] > 0 && iterationReport && iterationReport(elapsed)) break;
        if (!nostop) {
            if (iter >= 32000 - value[iter]) break;  // a mate within the searched depth
            if (static_cast<uint64_t>(elapsed) > searchtime / 2) break;
        }
        if (sabort) break;
    }
    return elapsed;
}

}  // namespace kelvaris
