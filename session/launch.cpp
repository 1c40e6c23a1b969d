#include "session/launch.h"

#include <cstdlib>

#include "board/queries.h"
#include "movegen/generate.h"
#include "platform/clock.h"

namespace kelvaris {

// The move choice of the levels and of variety draws from here; seeded once
// from the clock, so that games differ.
static uint64_t random;

// The main thread's line that begins with m, or nullptr.
static const RootLine* lineOf(const SearchThread& t, Move m) {
    for (int k = 0; k < t.lineCount; k++)
        if (t.lines[k].pv[0] == m) return &t.lines[k];
    return nullptr;
}

SearchOutcome launchSearch(Game& g, SearchLimits& limits, SearchHost* host, bool useBook,
                           const EngineSettings& settings) {
    const Strength& strength = settings.strength;
    SearchOutcome out{};
    limits.profile = settings.search;
    SearchThread& t = mainThread();
    newSearch(t);
    limits.starttime = getTime();
    // The book's choice is the only use of the C library's generator.
    std::srand(static_cast<unsigned>(limits.starttime));

    Position& p = g.pos;
    Move legal[MAX_MOVES];
    const int n = generateLegal(p, p.onmove, legal);
    if (n == 0) return out;

    if (useBook && g.book.book && !limits.rootMoveCount) {
        if (const Move m = bookProbe(g.book, *g.learnt, p, p.onmove)) {
            t.pv[0][0] = m;
            out.best = m;
            out.fromBook = true;
            return out;
        }
    }

    const int gamePly = plyIndex(p) - p.setupPly;
    limitSearch(strength, limits, gamePly);
    out.elapsed = searchRoot(p, g.ordering, limits, host);
    out.searched = true;
    if (!random) random = (limits.starttime * 0x9e3779b97f4a7c15ULL) | 1;
    out.best = chooseMove(strength, t, gamePly, random);
    // The move chosen heads the main line: the reports and the reply expected
    // are its line's.
    if (const RootLine* line = lineOf(t, out.best)) {
        out.line = *line;
        out.depth = t.iter < limits.depth ? t.iter : clampDepth(limits.depth);
        followLine(t, *line);
    }
    // Stopped before any work was done, the line may be an earlier
    // search's: its move need not be legal here.
    const bool mayPlay = isLegalMove(p, out.best, p.onmove) &&
                         (!limits.rootMoveCount || isRootMove(limits, out.best));
    if (!mayPlay) {
        out.best = limits.rootMoveCount ? limits.rootMoves[0] : legal[0];
        out.line.length = 0;
        t.pv[0][0] = out.best;
        t.pvlength[0] = 1;
    }
    return out;
}

}  // namespace kelvaris
