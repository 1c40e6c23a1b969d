#include "xboard/turn.h"

#include <cstdio>

#include "game/adjudication.h"
#include "game/notation.h"
#include "game/record.h"
#include "platform/output.h"
#include "session/launch.h"

namespace kelvaris {

// The counts as one 64-bit number each, whatever the width of long.
static unsigned long long ull(uint64_t v) { return static_cast<unsigned long long>(v); }

// One thinking line: depth, score, centiseconds, nodes, the line.
static void printThinking(const XboardSession& s, int depth, int value, int elapsed, const Move* line, int length) {
    const NodeCounts c = searchCounts();
    std::printf("%2d %5d %6d %9llu  ", depth, value, elapsed / 10, ull(c.nodes + c.qnodes));
    if (s.pon) {
        std::printf("(");
        displaym(s.pon);
        std::printf(") ");
    }
    for (int i = 0; i < length; i++) {
        displaym(line[i]);
        std::printf(" ");
    }
    std::printf("\n");
}

int XboardSession::iterationReport(const SearchThread& t, int elapsed) {
    // An analysis is all thinking output; but an iteration cut short by a
    // line is of a position the GUI may have left already.
    if (!post && !analyzing) return 0;
    if (analyzing && aborted(t)) return 0;
    if (multiPv > 1 && analyzing) {
        // One line per line searched, the best first, as xboard lists them.
        const int lines = t.lineCount < multiPv ? t.lineCount : multiPv;
        for (int k = 0; k < lines; k++)
            printThinking(*this, t.iter, t.lines[k].value, elapsed, t.lines[k].pv, t.lines[k].length);
        return 0;
    }
    printThinking(*this, t.iter, t.value[t.iter], elapsed, t.pv[0], t.pvlength[0]);
    copyMainLine(shown, t);
    return 0;
}

void XboardSession::rootMoveStarted(const SearchThread&, Move m, int number) {
    rootMove = m;
    rootMoveNumber = number;
}

static void printReport(int w, int elapsed) {
    const NodeCounts c = searchCounts();
    const uint64_t sum = c.nodes + c.qnodes;
    std::printf("\nkibitz W: %d Nodes: %llu QNodes: %llu Evals: %llu cs: %d knps: %llu\n", w, ull(c.nodes),
                ull(c.qnodes), ull(c.evals), elapsed / 10, ull(sum / static_cast<uint64_t>(elapsed + 1)));
}

SearchLimits xboardLimits(const XboardSession& s, int depthLimit, int timeLeft, int gamePly) {
    SearchLimits l;
    l.depth = clampDepth(depthLimit);
    setTimeBudget(l, gamePly, timeLeft, s.mps, s.inc, s.st);
    l.nostop = s.pondering != 0;
    return l;
}

// Prints the engine's result when the side to move has no move.
static void announceNoMoves(Position& p) {
    if (const char* text = resultText(judge(p))) std::printf("%s\n", text);
}

TurnResult calc(XboardSession& s, int depthLimit, int timeLeft) {
    Position& p = s.game.pos;
    // A ponder search has room for its answer: doponder made sure of it.
    if (!s.pondering && gameRecordFull(p)) {
        s.engine = -1;
        std::printf("tellusererror Game record full\n");
        return TURN_RECORD_FULL;
    }
    static SearchLimits limits;
    limits = xboardLimits(s, depthLimit, timeLeft, gamePly(p));
    s.shown.length = 0;
    const SearchOutcome out = launchSearch(s.game, limits, &s, true, s.settings);
    s.pondering = 0;
    const SearchThread& t = mainThread();

    if (s.pon) {
        takeBackPlies(s.game, 1);
        s.pon = 0;
        return s.engine != p.onmove ? TURN_PONDER_OVER : TURN_ON_MOVE;
    }
    // A finished game leaves nothing to search or play.
    if (!out.best) {
        s.engine = -1;
        announceNoMoves(p);
        return TURN_GAME_OVER;
    }
    // The last thinking line is the line of the move played, which a level
    // or variety may have chosen among others.
    if (s.post && out.line.length && !sameLine(out.line, s.shown))
        printThinking(s, out.depth, out.line.value, out.elapsed, out.line.pv, out.line.length);
    std::printf("move ");
    displaym(out.best);
    std::printf("\n");
    flushOutput();  // the GUI's clock runs until it has the move
    const int limit = limits.depth;
    if (s.post) printReport(out.fromBook ? 0 : t.value[t.iter < limit ? t.iter : limit], out.elapsed);
    return execMove(s, out.best) == GAME_ON ? TURN_PLAYED : TURN_GAME_OVER;
}

}  // namespace kelvaris
