// The main search and its settings: null-move reduction, time budget, depth
// limit, mate and stalemate scores, mate in one, the root's draw exemption,
// the check of the previous best move and the node limit.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "bench/bench_positions.h"
#include "movegen/generate.h"
#include "search/limits.h"
#include "support/engine_setup.h"
#include "support/search_setup.h"

namespace {

int rootSearch(int depth, int ply = 0, SearchProfile profile = SearchProfile::Classic) {
    freshSearch();
    const u64 ch = checkersOf(pos, pos.onmove);
    if (profile == SearchProfile::Extended)
        return search<SearchProfile::Extended>(pos, ch, pos.onmove, depth, ply, -INF, INF, 1, 0);
    return search(pos, ch, pos.onmove, depth, ply, -INF, INF, 1, 0);
}

// The rules of the game hold for both searches alike.
const SearchProfile kProfiles[] = {SearchProfile::Classic, SearchProfile::Extended};

// A front end that never has input waiting and prints nothing; it counts
// how often the search asks it.
struct QuietHost : SearchHost {
    int inputChecks = 0;
    int reports = 0;
    int inputCheck(SearchLimits&) override {
        inputChecks++;
        return 0;
    }
    int iterationReport(const SearchThread&, int) override {
        reports++;
        return 0;
    }
};

}  // namespace

TEST(NullReduction, MarginBoundariesGiveRZeroToEight) {
    // Margin -> R; the reduction is (depth + 10 + R) / 4, at most depth.
    // Checking it over a run of depths pins R down exactly.
    const struct {
        int margin, r;
    } cases[] = {{-500, 0}, {0, 0},    {3, 0},    {4, 1},     {12, 1},    {13, 2},     {42, 2},
                 {43, 3},   {148, 3},  {149, 4},  {518, 4},   {519, 5},   {1808, 5},   {1809, 6},
                 {6310, 6}, {6311, 7}, {22026, 7}, {22027, 8}, {40000, 8}};
    for (const auto& c : cases)
        for (int depth = 2; depth <= 40; depth++) {
            const int full = (depth + 10 + c.r) / 4;
            EXPECT_EQ(nullReduction(depth, c.margin), full < depth ? full : depth)
                << "margin " << c.margin << " depth " << depth;
        }
}

TEST(NullReduction, ShallowDepthsAreCappedSoTheReplyIsQuiescence) {
    // Depth 2, R 0: (2 + 10) / 4 = 3, capped to 2, so the null move is
    // answered at depth 0.
    EXPECT_EQ(nullReduction(2, 0), 2);
    EXPECT_EQ(nullReduction(2, 30000), 2);
    EXPECT_EQ(nullReduction(3, 0), 3);
    EXPECT_EQ(nullReduction(4, 0), 3);
    EXPECT_EQ(nullReduction(6, 22027), 6);
    EXPECT_EQ(nullReduction(7, 22027), 6);
}

TEST(TimeBudget, ClockSettingsGiveSoftAndHardLimits) {
    const uint64_t fixed10 = 10 * 1000 - FIXED_TIME_RESERVE_MS;
    const struct {
        const char* what;
        const char* fen;
        int mps, incMs, st, timeLeft;
        uint64_t searchtime, maxtime;
    } cases[] = {
        // 40 moves in 5 minutes, before the first move: 41 moves to go.
        {"classical, move 1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 40, 0, 0, 30000,
         10 * 30000 / 41, 60000},
        // 39 full moves played: 2 to go.
        {"classical, move 40", "4k3/8/8/8/8/8/8/4K3 w - - 0 40", 40, 0, 0, 30000, 10 * 30000 / 2, 60000},
        {"classical, move 40, black", "4k3/8/8/8/8/8/8/4K3 b - - 0 40", 40, 0, 0, 30000, 10 * 30000 / 2, 60000},
        // 40 full moves played: a new control, 41 to go again.
        {"classical, move 41", "4k3/8/8/8/8/8/8/4K3 w - - 0 41", 40, 0, 0, 30000, 10 * 30000 / 41, 60000},
        {"sudden death", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0, 30000, 10 * 30000 / 32, 60000},
        {"sudden death with increment", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 2000, 0, 30000,
         10 * 30000 / 32 + 2000, 90000},
        // A fixed time per move overrides the clock, less the reserve for
        // the poll interval and the pipes.
        {"fixed 10 s", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 10, 30000, fixed10, fixed10},
        {"fixed 10 s over a control", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 40, 5000, 10, 100, fixed10, fixed10},
        // A clock already past zero leaves nothing, not an endless budget.
        {"negative time", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0, -500, 0, 0},
        {"negative time with increment", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 3000, 0, -500, 3000, 0},
        // A fraction of a second counts to the millisecond.
        {"tenth of a second increment", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 100, 0, 500, 10 * 500 / 32 + 100, 1500},
        // The extremes an int setting can hold give finite budgets, computed
        // without overflow ("level 2147483647 5 0" overflowed the divisor).
        {"most moves per control", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", INT_MAX, 0, 0, 30000, 0, 60000},
        {"most moves, late in the game", "4k3/8/8/8/8/8/8/4K3 w - - 0 400", INT_MAX, 0, 0, 30000, 0, 60000},
        {"most time", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0, INT_MAX, 671088639, 4294967294ULL},
        {"most time and moves", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", INT_MAX, INT_MAX, 0, INT_MAX, 2147483656ULL,
         6442450941ULL},
        {"largest increment", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, INT_MAX, 0, 30000, 2147493022ULL, 90000},
        {"negative increment adds nothing", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, -5, 0, 30000, 9375, 60000},
        {"least increment", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, INT_MIN, 0, 30000, 9375, 60000},
        {"negative moves per control count as none", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", INT_MIN, 0, 0, 30000, 9375,
         60000},
        {"least time", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0, INT_MIN, 0, 0},
        {"longest fixed time", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, INT_MAX, 30000, 2147483646850ULL,
         2147483646850ULL},
        {"negative fixed time is off", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, INT_MIN, 30000, 9375, 60000},
    };
    for (const auto& c : cases) {
        setPosition(c.fen);
        SearchLimits limits;
        setTimeBudget(limits, gamePly(pos), c.timeLeft, c.mps, c.incMs, c.st);
        EXPECT_EQ(limits.searchtime, c.searchtime) << c.what;
        EXPECT_EQ(limits.maxtime, c.maxtime) << c.what;
    }
}

TEST(ClampDepth, LimitStaysWithinOneToSixtyThree) {
    const struct {
        int64_t in;
        int out;
    } cases[] = {{-7, 1}, {0, 1}, {1, 1}, {32, 32}, {63, 63}, {64, 63}, {100, 63}, {INT64_MIN, 1},
                 {INT64_MAX, 63}, {int64_t{1} << 32, 63}, {-(int64_t{1} << 32), 1}};
    for (const auto& c : cases) EXPECT_EQ(clampDepth(c.in), c.out) << c.in;
}

TEST(Search, NoLegalMoveScoresMateOrStalemate) {
    const struct {
        const char* fen;
        int ply;
        int expected;
    } cases[] = {
        // Fool's mate: White is mated.
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 0, -32000},
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 3, 3 - 32000},
        // Black is stalemated, and with pawns on the board no material draw.
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0, 0},
        {"7k/5Q2/6K1/P7/8/8/8/8 b - - 0 1", 2, 0},
    };
    for (SearchProfile profile : kProfiles)
        for (const auto& c : cases) {
            setPosition(c.fen);
            EXPECT_EQ(rootSearch(3, c.ply, profile), c.expected) << c.fen << " ply " << c.ply << ", " << profileName(profile);
        }
}

TEST(Search, MateInOneReturnsMateScoreForItsPly) {
    const struct {
        const char* fen;
        const char* mate;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8"},
        {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "a8a1"},
        // Qxf2 mate, a capture, among many other moves.
        {"r1b1k1nr/pppp1ppp/2n5/2b1p3/2B1P2q/3P1N2/PPP2PPP/RNBQK2R b KQkq - 0 1", "h4f2"},
    };
    for (SearchProfile profile : kProfiles)
        for (const auto& c : cases)
            for (int ply : {0, 4})
                for (int depth : {1, 3}) {
                    setPosition(c.fen);
                    EXPECT_EQ(rootSearch(depth, ply, profile), 31999 - ply)
                        << c.fen << " ply " << ply << " depth " << depth << ", " << profileName(profile);
                    EXPECT_EQ(moveText(pos.pv[ply][ply]), c.mate) << c.fen;
                }
}

TEST(Search, MateInOneEndsThePvNodeWithoutTryingTheOtherMoves) {
    // With the mate stored as the hash move it is searched first: this node
    // and the mated child are all the search visits.
    setPosition("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    const Move mate = legalMove("a1a8");
    freshSearch();
    storeMove(repetitionKey(pos, WHITE), mate);
    EXPECT_EQ(search(pos, 0, WHITE, 1, 2, -INF, INF, 1, 0), 31999 - 2);
    EXPECT_EQ(pos.nodes, 2u);
    EXPECT_EQ(pos.pv[2][2], mate);
}

TEST(Search, RootIsNotDeclaredDrawnByRepetition) {
    // White, a queen up, shuffles a knight out and back and so does Black:
    // the root repeats the set-up position.
    setPosition("4k1n1/8/8/8/8/8/8/1N1QK3 w - - 0 1");
    for (const char* m : {"b1c3", "g8f6", "c3b1", "f6g8"}) playGameMove(m);
    ASSERT_EQ(pos.onmove, WHITE);
    ASSERT_EQ(isDraw(pos, repetitionKey(pos, WHITE), 1), DRAW_REPETITION);
    const BoardSnapshot before = snapshot();
    for (SearchProfile profile : kProfiles) {
        EXPECT_GT(rootSearch(3, 0, profile), 500);
        EXPECT_TRUE(snapshot() == before);
        // Below the root the same position is a draw.
        EXPECT_EQ(rootSearch(3, 1, profile), 0);
    }
}

TEST(Search, AbortedSearchReturnsZeroAtOnce) {
    setPosition("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    freshSearch();
    abortSearch(pos);
    EXPECT_EQ(search(pos, checkersOf(pos, WHITE), WHITE, 6, 0, -INF, INF, 1, 0), 0);
    EXPECT_EQ(pos.nodes, 1u);
    newSearch(pos);
    EXPECT_FALSE(aborted(pos));
}

// With no time left the search stops at its first poll, also where nearly
// every node is a quiescence node: this position searches about 5,000 nodes
// against 30 million in quiescence in its first three iterations. Polls by
// search nodes only, or 16 times rarer, run far past the bound.
TEST(Search, NoTimeLeftStopsAtTheFirstPollOfSearchAndQuiescenceNodes) {
    setPosition("r3k1N1/P2N4/bRppnp1p/BBP1B3/R3K1Rr/bRp5/n1pp4/8 b - - 0 1");
    const BoardSnapshot before = snapshot();
    freshSearch();
    QuietHost quiet;  // no waiting line can be the reason
    pos.host = &quiet;
    testLimits().searchtime = testLimits().maxtime = 0;
    testLimits().starttime = getTime() - 1000;
    const u64 ch = checkersOf(pos, pos.onmove);
    for (pos.iter = 1; pos.iter <= 3 && !aborted(pos); pos.iter++)
        search(pos, ch, pos.onmove, pos.iter, 0, -INF, INF, 1, 0);
    EXPECT_TRUE(aborted(pos));
    EXPECT_EQ(quiet.inputChecks, 1) << "the clock stops the search at its first poll";
    EXPECT_GE(pos.nodes + pos.qnodes, POLL_INTERVAL);
    EXPECT_LE(pos.nodes + pos.qnodes, POLL_INTERVAL + 200)
        << pos.nodes << " search and " << pos.qnodes << " quiescence nodes";
    EXPECT_TRUE(snapshot() == before) << "an abort in quiescence must unwind the moves";
    pos.host = nullptr;
    newSearch(pos);
}

TEST(Search, LeavesTheBoardAsItFoundIt) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    };
    for (SearchProfile profile : kProfiles)
    for (const char* fen : fens) {
        setPosition(fen);
        const BoardSnapshot before = snapshot();
        const int count0 = pos.count, flags0 = pos.flags;
        rootSearch(profile == SearchProfile::Extended ? 9 : 4, 0, profile);
        EXPECT_TRUE(snapshot() == before) << fen << ", " << profileName(profile);
        EXPECT_EQ(pos.count, count0);
        EXPECT_EQ(pos.flags, flags0);
        EXPECT_GT(pos.pvlength[0], 0) << fen;
    }
}

TEST(RetPVMove, OnlyALegalMoveOfTheSideComesBack) {
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const Move e2e4 = legalMove("e2e4");
    const Move g1f3 = legalMove("g1f3");
    pos.pv[0][0] = e2e4;
    pos.pv[0][1] = g1f3;
    EXPECT_EQ(retPVMove(pos, WHITE, 0), e2e4);
    EXPECT_EQ(retPVMove(pos, WHITE, 1), g1f3);
    // The same move word for the wrong side, a move onto an own piece, none.
    EXPECT_EQ(retPVMove(pos, BLACK, 0), 0u);
    pos.pv[0][0] = makeMove(sq("d1"), sq("d2"), 0, QUEEN, WHITE, 0);
    EXPECT_EQ(retPVMove(pos, WHITE, 0), 0u);
    pos.pv[0][0] = 0;
    EXPECT_EQ(retPVMove(pos, WHITE, 0), 0u);
}

TEST(Search, NodeLimitStopsTheSearchWithinAFewNodes) {
    // The limit is checked at every node of search and quiescence, not only
    // between iterations: a thousand nodes from the start position stop the
    // search inside an iteration, at most a few nodes past the limit.
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const BoardSnapshot before = snapshot();
    freshSearch();
    SearchLimits& limits = testLimits();  // pos keeps pointing at it after think
    limits.nodes = 1000;
    QuietHost host;
    think(pos, checkersOf(pos, WHITE), limits, &host, limits.nodes);
    const uint64_t total = pos.nodes + pos.qnodes;
    EXPECT_TRUE(aborted(pos));
    EXPECT_GE(total, 1000u);
    EXPECT_LE(total, 1000u + 4) << pos.nodes << " search and " << pos.qnodes << " quiescence nodes";
    EXPECT_TRUE(snapshot() == before);
    // The iterations completed before the limit were reported, and the best
    // move found stands.
    EXPECT_GE(pos.iter, 1);
    EXPECT_GE(host.reports, 1);
    EXPECT_NE(retPVMove(pos, WHITE, 0), 0u);
    newSearch(pos);
}
