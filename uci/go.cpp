#include "uci/go.h"

#include <cstdio>
#include <cstring>

#include "game/notation.h"
#include "movegen/generate.h"
#include "movegen/perft.h"
#include "platform/clock.h"
#include "platform/output.h"
#include "platform/text.h"
#include "search/quiesce.h"
#include "search/tt.h"
#include "session/launch.h"
#include "session/wdl.h"
#include "uci/input.h"

namespace kelvaris {

// Scores this far from infinity are mates (the search is at most 63 plies deep).
constexpr int MATE_BOUND = INF - 64;

// uint64_t is unsigned long on some platforms, so %llu needs this cast to match its argument.
static unsigned long long ull(uint64_t v) { return static_cast<unsigned long long>(v); }

GoRequest parseGo(char* args, Position& p, int moveOverhead) {
    GoRequest r;
    SearchLimits& l = r.limits;
    int64_t clock[2] = {0, 0}, increment[2] = {0, 0}, movesToGo = 0, moveTime = 0, depth = 0, nodes = 0, mate = 0;
    bool hasClock[2] = {false, false};
    bool listing = false;
    for (char* w; (w = nextWord(&args));) {
        int64_t* number = nullptr;
        if (!std::strcmp(w, "wtime"))
            number = &clock[WHITE];
        else if (!std::strcmp(w, "btime"))
            number = &clock[BLACK];
        else if (!std::strcmp(w, "winc"))
            number = &increment[WHITE];
        else if (!std::strcmp(w, "binc"))
            number = &increment[BLACK];
        else if (!std::strcmp(w, "movestogo"))
            number = &movesToGo;
        else if (!std::strcmp(w, "movetime"))
            number = &moveTime;
        else if (!std::strcmp(w, "depth"))
            number = &depth;
        else if (!std::strcmp(w, "nodes"))
            number = &nodes;
        else if (!std::strcmp(w, "mate"))
            number = &mate;
        if (number) {
            listing = false;
            char* v = nextWord(&args);
            if (!readInt64(v, number))
                std::printf("info string go %s wants a number\n", w);
            else if (number == &clock[WHITE] || number == &clock[BLACK])
                hasClock[number == &clock[BLACK]] = true;
            continue;
        }
        if (!std::strcmp(w, "infinite")) {
            r.infinite = true;
            listing = false;
        } else if (!std::strcmp(w, "ponder")) {
            r.ponder = true;
            listing = false;
        } else if (!std::strcmp(w, "searchmoves")) {
            listing = true;
        } else if (listing) {
            const Move m = parseCoordinate(p, w, p.onmove);
            if (!m)
                std::printf("info string searchmoves: %s is no legal move here\n", w);
            else if (l.rootMoveCount < MAX_ROOT_MOVES && !isRootMove(l, m))
                l.rootMoves[l.rootMoveCount++] = m;
        }
    }

    const int side = p.onmove;
    l.depth = depth > 0 ? clampDepth(depth) : MAX_SEARCH_DEPTH;
    l.nodes = nodes > 0 ? static_cast<uint64_t>(nodes) : 0;
    // Any number of moves: beyond the longest mate the depth reaches, any mate.
    l.mate = mate > 0 ? static_cast<int>(mate < MAX_MATE_MOVES ? mate : MAX_MATE_MOVES) : 0;
    if (moveTime > 0)
        setMoveTimeBudget(l, moveTime, moveOverhead);
    else if (hasClock[side])
        setClockBudget(l, clock[side], increment[side], movesToGo, moveOverhead);
    else
        setNoBudget(l);
    // Nothing that would end the search by itself: it runs until "stop".
    const bool bounded = moveTime > 0 || hasClock[side] || depth > 0 || nodes > 0 || l.mate > 0;
    if (!bounded) r.infinite = true;
    l.nostop = r.infinite || r.ponder;
    return r;
}

// The score of a line, with its chances of a win, draw and loss at game ply
// ply in the games of the search that ran when they are asked for, and the
// bound it is.
static void printScore(const RootLine& line, bool showWdl, int ply, SearchProfile search) {
    const int v = line.value;
    if (v >= MATE_BOUND)
        std::printf("score mate %d", (INF - v + 1) / 2);
    else if (v <= -MATE_BOUND)
        std::printf("score mate %d", -((INF + v) / 2));
    else
        std::printf("score cp %d", v);
    if (showWdl) {
        const Wdl w = wdlOf(v, ply, search);
        std::printf(" wdl %d %d %d", w.win, w.draw, w.loss);
    }
    // An iteration cut short has searched only some root moves.
    if (line.lowerBound)
        std::printf(" lowerbound");
    else if (line.upperBound)
        std::printf(" upperbound");
}

// Nodes, speed, table use and time so far: the tail of every info line.
void printProgress(uint64_t goTime) {
    const uint64_t ms = getTime() - goTime;
    const NodeCounts c = searchCounts();
    const uint64_t n = c.nodes + c.qnodes;
    // Under a millisecond counts as one, which avoids dividing by zero: 50 nodes at 0 ms show as
    // 50000 nps.
    std::printf("nodes %llu nps %llu hashfull %d time %llu", ull(n), ull(n * 1000 / (ms ? ms : 1)), hashfull(), ull(ms));
}

// One iteration line: line number k (from 0) of t's iteration depth.
static void printLine(const UciSession& u, const SearchThread& t, int depth, const RootLine& line, int k) {
    char text[6];
    std::printf("info depth %d seldepth %d ", depth, t.seldepth);
    if (u.options.multiPv > 1) std::printf("multipv %d ", k + 1);
    printScore(line, u.options.showWdl != 0, gamePly(u.game.pos), u.settings.search);
    std::printf(" ");
    printProgress(u.goTime);
    std::printf(" pv");
    for (int i = 0; i < line.length; i++) std::printf(" %s", moveText(line.pv[i], text));
    std::printf("\n");
}

int UciSession::iterationReport(const SearchThread& t, int) {
    // A level may search more lines than the GUI asked to see.
    const int shownLines = t.lineCount < options.multiPv ? t.lineCount : options.multiPv;
    for (int k = 0; k < shownLines; k++) printLine(*this, t, t.iter, t.lines[k], k);
    if (shownLines > 0) shown = t.lines[shownLines - 1];
    lastInfo = getTime();
    return 0;
}

void UciSession::rootMoveStarted(const SearchThread& t, Move m, int number) {
    const uint64_t now = getTime();
    // Quiet for the first second, so short searches do not flood the GUI with currmove lines.
    if (now - goTime < 1000) return;
    char text[6];
    std::printf("info depth %d currmove %s currmovenumber %d\n", t.iter, moveText(m, text), number);
    lastInfo = now;
}

// reply if it is a legal move after best (the search plays a table's move
// unchecked), else 0.
static Move legalReply(Position& p, Move best, Move reply) {
    doMove(p, best, p.onmove);
    if (!isLegalMove(p, reply, p.onmove ^ 1)) reply = 0;
    undoMove(p, best, p.onmove);
    return reply;
}

static bool perftMustEnd(void* session) { return countMustEnd(*static_cast<UciSession*>(session)); }

// "go perft N": each root move with the leaves of its tree to depth N, in
// the order the moves are generated, then the total, as other engines print
// it. "stop", "quit" or the end of input ends the count without its total.
static void goPerft(UciSession& u, char* args) {
    int64_t depth = 0;
    const char* word = nextWord(&args);
    if (!word || !readInt64(word, &depth) || depth < 1 || depth > PERFT_MAX_DEPTH) {
        std::printf("info string go perft wants a depth from 1 to %d\n", PERFT_MAX_DEPTH);
        return;
    }
    Position& p = u.game.pos;
    const int side = p.onmove;
    static Move list[MAX_MOVES];
    const int n = generateLegal(p, side, list);
    PerftPoll poll{perftMustEnd, &u, false};
    u.stopped = 0;
    uint64_t total = 0;
    char text[6];
    for (int i = 0; i < n; i++) {
        uint64_t leaves = 1;
        if (depth > 1) {
            doMove(p, list[i], side);
            leaves = perft(p, side ^ 1, static_cast<int>(depth) - 1, 0, &poll);
            undoMove(p, list[i], side);
            if (poll.stopped) return;
        }
        std::printf("%s: %llu\n", moveText(list[i], text), ull(leaves));
        total += leaves;
    }
    std::printf("\nNodes searched: %llu\n\n", ull(total));
}

void go(UciSession& u, char* args, bool stopped, bool turnOver) {
    static GoRequest request;
    char* first = args;
    while (isBlank(*first)) first++;
    if (!std::strncmp(first, "perft", 5) && (!first[5] || isBlank(first[5]))) {
        goPerft(u, first + 5);
        return;
    }
    Position& p = u.game.pos;
    request = parseGo(args, p, u.options.moveOverhead);
    request.limits.multiPv = u.options.multiPv;
    if (stopped || (turnOver && (request.infinite || request.ponder))) {
        // Its searchmoves still hold; nothing else is waited for.
        SearchLimits& l = request.limits;
        l.depth = 1;
        l.nodes = 0;
        l.mate = 0;
        setNoBudget(l);
        l.nostop = false;
        request.infinite = request.ponder = false;
    }
    u.goTime = u.lastInfo = getTime();
    u.analysing = request.infinite;
    u.ponderSearch = request.ponder;
    u.stopped = 0;
    u.shown.length = 0;

    const UciOptions& o = u.options;
    // Analysis wants the engine's own judgement: no book, no level, no variety.
    EngineSettings settings = u.settings;
    if (o.analyseMode) settings.strength = Strength{};
    const SearchOutcome out = launchSearch(u.game, request.limits, &u, o.ownBook && !o.analyseMode, settings);
    if (!out.best) {
        std::printf("info depth 0 score %s 0\n", checkersOf(p, p.onmove) ? "mate" : "cp");
    } else if (out.fromBook) {
        std::printf("info string book move\n");
    } else {
        // The last line shown is the line of the move played: a level, or
        // the lines after the first, may have shown another one last.
        if (out.line.length && !sameLine(out.line, u.shown)) printLine(u, mainThread(), out.depth, out.line, 0);
        // The whole count, also of work no iteration line showed.
        const NodeCounts c = searchCounts();
        const uint64_t ms = getTime() - u.goTime, n = c.nodes + c.qnodes;
        std::printf("info nodes %llu nps %llu time %llu\n", ull(n), ull(n * 1000 / (ms ? ms : 1)), ull(ms));
    }
    const Move reply = out.line.length > 1 ? legalReply(p, out.best, out.line.pv[1]) : 0;

    waitForRelease(u, request.limits);
    u.analysing = u.ponderSearch = 0;

    char best[6], ponder[6];
    if (!out.best)
        std::printf("bestmove 0000\n");
    else if (reply)
        std::printf("bestmove %s ponder %s\n", moveText(out.best, best), moveText(reply, ponder));
    else
        std::printf("bestmove %s\n", moveText(out.best, best));
    flushOutput();  // the GUI's clock runs until it has the move
}

}  // namespace kelvaris
