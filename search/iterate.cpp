#include "search/iterate.h"

#include <cstdio>
#include <cstdlib>

#include "eval/eval.h"
#include "frontend/book.h"
#include "frontend/game.h"
#include "frontend/loop.h"
#include "frontend/notation.h"
#include "frontend/ponder.h"
#include "movegen/generate.h"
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

void setTimeBudget(int timeLeft) {
    // A clock already past zero leaves no time, not an endless budget, and a
    // negative increment adds none. In 64 bits nothing an int can hold
    // overflows here.
    const int64_t left = timeLeft < 0 ? 0 : timeLeft;
    const int64_t increment = inc < 0 ? 0 : inc;
    const int fullMoves = (count & PLY_MASK) >> 1;
    const int64_t h = mps > 0 ? int64_t{mps} + 1 - fullMoves % mps : 32;
    searchtime = static_cast<uint64_t>((10 * left) / h + 1000 * increment);
    maxtime = static_cast<uint64_t>(increment ? 3 * left : 2 * left);
    // A fixed time per move is the GUI's hard limit too: keep back enough for
    // the poll interval and the trip through the pipes, or every move loses on time.
    if (st > 0) searchtime = maxtime = 1000 * static_cast<uint64_t>(st) - FIXED_TIME_RESERVE_MS;
}

// Thinking line after a completed iteration.
static void printThinking(int elapsed) {
    std::printf("%2d %5d %6d %9lu  ", iter, value[iter], elapsed / 10, static_cast<unsigned long>(nodes + qnodes));
    displaypv();
    std::printf("\n");
}

static void printReport(int w, int elapsed) {
    const unsigned long sum = static_cast<unsigned long>(nodes + qnodes);
    std::printf("\nkibitz W: %d Nodes: %lu QNodes: %lu Evals: %d cs: %d knps: %lu\n", w,
                static_cast<unsigned long>(nodes), static_cast<unsigned long>(qnodes), eval1, elapsed / 10,
                sum / static_cast<unsigned long>(elapsed + 1));
}

int calc(int depthLimit, int timeLeft) {
    const int limit = clampDepth(depthLimit);
    // A ponder search has room for its answer: doponder made sure of it.
    if (!pondering && plyIndex() >= MAX_GAME_PLY) {
        engine = -1;
        std::printf("tellusererror Game record full\n");
        return CALC_RECORD_FULL;
    }
    const u64 ch = checkersOf(onmove);
    value[0] = 0;
    iter = 0;
    sabort = 0;
    eval1 = 0;
    nodes = 0;
    qnodes = 0;
    setTimeBudget(timeLeft);
    starttime = getTime();
    std::srand(static_cast<unsigned>(starttime));

    int elapsed = 0;
    Move bookMove = book ? bookProbe(onmove) : 0;
    if (bookMove) {
        pv[0][0] = bookMove;
    } else {
        // A finished game leaves nothing to search or play.
        if (!pondering && generate(ch, onmove, 0, 1, 1) == 0) {
            engine = -1;
            return announceNoMoves(ch);
        }
        for (iter = 1; iter <= limit; iter++) {
            noabort = 0;
            value[iter] = search(ch, onmove, iter, 0, -INF, INF, 1, 0);
            elapsed = static_cast<int>(getTime() - starttime);
            if (sabort && pvlength[0] == 0) {
                iter--;
                break;
            }
            if (post && pvlength[0] > 0) printThinking(elapsed);
            if (!pondering) {
                if (iter >= 32000 - value[iter]) break;
                if (static_cast<uint64_t>(elapsed) > searchtime / 2) break;
            }
            if (sabort) break;
        }
    }
    pondering = 0;

    if (pon) {
        undo();
        pon = 0;
        if (engine != onmove) return CALC_PONDER_OVER;
        return GAME_ON;
    }

    // Never play a move left over from an earlier search.
    if (!bookMove && !retPVMove(onmove, 0)) {
        generate(ch, onmove, 0, 1, 1);
        pv[0][0] = movelist[0][0];
    }
    std::printf("move ");
    displaym(pv[0][0]);
    std::printf("\n");
    if (post) printReport(bookMove ? 0 : value[iter < limit ? iter : limit], elapsed);
    return execMove(pv[0][0]);
}

}  // namespace kelvaris
