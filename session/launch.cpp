#include "session/launch.h"

#include <cstdlib>

#include "board/queries.h"
#include "movegen/generate.h"
#include "platform/clock.h"

namespace kelvaris {

SearchOutcome launchSearch(Game& g, SearchLimits& limits, SearchHost* host, bool useBook) {
    SearchOutcome out{0, false, false, 0};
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

    out.elapsed = searchRoot(p, g.ordering, limits, host);
    out.searched = true;
    out.best = t.pv[0][0];
    // Stopped before any work was done, the line may be an earlier
    // search's: its move need not be legal here.
    const bool mayPlay = isLegalMove(p, out.best, p.onmove) &&
                         (!limits.rootMoveCount || isRootMove(limits, out.best));
    if (!mayPlay) {
        out.best = limits.rootMoveCount ? limits.rootMoves[0] : legal[0];
        t.pv[0][0] = out.best;
    }
    return out;
}

}  // namespace kelvaris
