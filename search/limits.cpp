#include "search/limits.h"

namespace kelvaris {

bool isRootMove(const SearchLimits& l, Move m) {
    for (int i = 0; i < l.rootMoveCount; i++)
        if (l.rootMoves[i] == m) return true;
    return false;
}

int clampDepth(int64_t depthLimit) {
    if (depthLimit < 1) return 1;
    return depthLimit > MAX_SEARCH_DEPTH ? MAX_SEARCH_DEPTH : static_cast<int>(depthLimit);
}

void setTimeBudget(SearchLimits& l, int gamePly, int timeLeft, int movesPerControl, int incrementMs,
                   int fixedSeconds) {
    // A clock already past zero leaves no time, not an endless budget, and a
    // negative increment adds none. In 64 bits nothing an int can hold
    // overflows here.
    const int64_t left = timeLeft < 0 ? 0 : timeLeft;
    const int64_t add = incrementMs < 0 ? 0 : incrementMs;
    const int fullMoves = gamePly >> 1;
    const int mps = movesPerControl;
    const int64_t h = mps > 0 ? int64_t{mps} + 1 - fullMoves % mps : 32;
    l.searchtime = static_cast<uint64_t>((10 * left) / h + add);
    l.maxtime = static_cast<uint64_t>(add ? 3 * left : 2 * left);
    // A fixed time per move is the GUI's hard limit too: keep back enough for
    // the poll interval and the trip through the pipes, or every move loses on time.
    if (fixedSeconds > 0)
        l.searchtime = l.maxtime = 1000 * static_cast<uint64_t>(fixedSeconds) - FIXED_TIME_RESERVE_MS;
}

// Clock values of this many milliseconds (35 years) or more all mean "very
// long"; below it nothing here overflows.
constexpr int64_t LONGEST_CLOCK = int64_t{1} << 40;
static int64_t clockValue(int64_t v) { return v < 0 ? 0 : (v > LONGEST_CLOCK ? LONGEST_CLOCK : v); }

void setClockBudget(SearchLimits& l, int64_t timeLeft, int64_t increment, int64_t movesToGo, int64_t overhead) {
    // What the GUI and the pipes take is not ours. A clock below the overhead
    // still gets a millisecond: the search then stops after its first iteration.
    int64_t left = clockValue(timeLeft) - clockValue(overhead);
    if (left < 1) left = 1;
    const int64_t add = clockValue(increment);
    const int64_t h = movesToGo > 0 ? clockValue(movesToGo) + 1 : 32;
    const int64_t soft = left / h + add;
    // The hard limit stays a share of what is left, so an increment larger
    // than the remaining time cannot overdraw the clock.
    int64_t hard = (add ? 3 : 2) * left / 10;
    if (hard < 1) hard = 1;
    l.searchtime = static_cast<uint64_t>(soft < hard ? soft : hard);
    l.maxtime = static_cast<uint64_t>(hard);
}

void setMoveTimeBudget(SearchLimits& l, int64_t moveTime, int64_t overhead) {
    int64_t t = clockValue(moveTime) - clockValue(overhead);
    if (t < 1) t = 1;
    l.searchtime = l.maxtime = static_cast<uint64_t>(t);
    l.fixedTime = true;
}

void setNoBudget(SearchLimits& l) { l.searchtime = l.maxtime = NO_TIME_LIMIT; }

}  // namespace kelvaris
