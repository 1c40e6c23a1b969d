/*
 * Runs one engine turn: picks a move from the book or a search, prints it and plays it. Either
 * source leaves its move in pv[0][0], from where calc announces it and hands it to execMove. A
 * full record, a finished game or an unhit ponder search returns earlier, with no move played.
 */
#include "frontend/turn.h"

#include <cstdio>
#include <cstdlib>

#include "eval/eval.h"
#include "frontend/book.h"
#include "frontend/game.h"
#include "frontend/loop.h"
#include "frontend/notation.h"
#include "frontend/ponder.h"
#include "movegen/generate.h"
#include "search/iterate.h"
#include "search/quiesce.h"
#include "search/search.h"

namespace kelvaris {

// Thinking line after a completed iteration.
static int printThinking(int elapsed) {
    if (!post) return 0;
    std::printf("%2d %5d %6d %9lu  ", iter, value[iter], elapsed / 10, static_cast<unsigned long>(nodes + qnodes));
    displaypv();
    std::printf("\n");
    return 0;
}

static void printReport(int w, int elapsed) {
    const unsigned long sum = static_cast<unsigned long>(nodes + qnodes);
    // The + 1 keeps a book move's elapsed time of 0 from dividing by zero; 500000 nodes in 999 ms
    // give 500.
    std::printf("\nkibitz W: %d Nodes: %lu QNodes: %lu Evals: %d cs: %d knps: %lu\n", w,
                static_cast<unsigned long>(nodes), static_cast<unsigned long>(qnodes), eval1, elapsed / 10,
                sum / static_cast<unsigned long>(elapsed + 1));
}

int calc(int depthLimit, int timeLeft) {
    const int limit = clampDepth(depthLimit);
    // A ponder search has room for its answer: doponder made sure of it.
    if (!pondering && plyIndex() >= MAX_GAME_PLY) {
        // Matches neither side, so the engine is no longer on move.
        engine = -1;
        std::printf("tellusererror Game record full\n");
        return CALC_RECORD_FULL;
    }
    const u64 ch = checkersOf(onmove);
    newSearch();
    setTimeBudget(timeLeft, mps, inc, st);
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
        nostop = pondering;
        inputCheck = xboardInput;
        iterationReport = printThinking;
        elapsed = think(ch, limit);
    }
    pondering = 0;
    nostop = 0;

    if (pon) {
        // Must come before the test below, which needs the side to move without the guessed move.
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
    // The index is capped at limit: with limit 10 and iter 11, value[10] is shown.
    if (post) printReport(bookMove ? 0 : value[iter < limit ? iter : limit], elapsed);
    return execMove(pv[0][0]);
}

}  // namespace kelvaris
