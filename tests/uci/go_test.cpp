// "go" lines read into the search's limits: the clocks of both sides, the
// other limits, the root moves, numbers of any size, and a "go" that sets no
// limit for the side to move.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "uci/go.h"
#include "support/engine_setup.h"

namespace {

// The side to move decides whose clock counts, so the cases need a position for each side; here
// e2e4 is legal and e7e5 is not.
const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// With black to move, btime and binc are the ones that count, and e7e5 becomes a legal root move.
const char* const START_BLACK = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";

// Stands in both time columns when neither a clock of the side to move nor a movetime sets a
// budget.
constexpr uint64_t NONE = NO_TIME_LIMIT;
// Clocks of this many milliseconds or more all mean "very long".
constexpr int64_t LONGEST = int64_t{1} << 40;

// One "go" line with the position it is read in and all that should come out of it. A row does not
// depend on the others, since each sets up its position again.
struct GoCase {
    const char* what;
    const char* fen;
    const char* args;
    // 63 is the deepest the search goes and also stands for no depth asked: "depth 100", "depth 0"
    // and a line without a depth all give 63.
    int depth;
    // 0 is no limit, which "nodes -5" also comes to; a number past the range saturates at
    // INT64_MAX.
    uint64_t nodes;
    // 0 when no mate is asked for; 32 is the ceiling, so "mate 31" stays 31 and "mate 40" becomes
    // 32.
    int mate;
    // The soft and the hard limit in milliseconds. "wtime 1000 winc 5000" leaves 950: the soft 950
    // / 32 + 5000 = 5029 is past the hard 3 * 950 / 10 = 285, so both are 285. With "movestogo 9"
    // the 59950 left are shared over 9 + 1 moves, which makes 5995.
    uint64_t searchtime, maxtime;
    // infinite is also true when the line limits nothing for the side to move, as "btime 60000"
    // does with white to move. A budget may stand beside either flag: "ponder wtime 60000 btime
    // 60000" keeps 11990 as its hard limit for the time after the hit.
    bool infinite, ponder;
    // Repeats and words that are no legal move are left out, so "e2e4 e2e4 zz e7e5 g1f3" comes to
    // "e2e4 g1f3"; empty means no root list.
    const char* roots;    // the root moves, in order
    // Compared whole, line ends included, so a row with "" also checks that reading it prints
    // nothing.
    const char* printed;  // what reading the line prints
};

// The budgets below are for a Move Overhead of 50 ms: a clock of t ms leaves
// t - 50, of which a 32nd (or the share of the moves to go) plus the
// increment is the soft limit, and a fifth (three tenths with an increment)
// the hard one.
const GoCase kCases[] = {
    {"white's clock with white to move", START, "wtime 60000 btime 30000", 63, 0, 0, 59950 / 32, 11990, false, false,
     "", ""},
    {"black's clock with black to move", START_BLACK, "wtime 60000 btime 30000", 63, 0, 0, 29950 / 32, 5990, false,
     false, "", ""},
    {"white's increment", START, "wtime 60000 btime 60000 winc 1000 binc 3000", 63, 0, 0, 59950 / 32 + 1000, 17985,
     false, false, "", ""},
    {"black's increment", START_BLACK, "wtime 60000 btime 60000 winc 1000 binc 3000", 63, 0, 0, 59950 / 32 + 3000,
     17985, false, false, "", ""},
    {"moves to go", START, "wtime 60000 movestogo 9", 63, 0, 0, 59950 / 10, 11990, false, false, "", ""},
    {"moves to go 0 is the rest of the game", START, "wtime 60000 movestogo 0", 63, 0, 0, 59950 / 32, 11990, false,
     false, "", ""},
    {"an increment larger than the clock", START, "wtime 1000 winc 5000", 63, 0, 0, 285, 285, false, false, "", ""},
    {"a clock below the overhead", START, "wtime 30", 63, 0, 0, 0, 1, false, false, "", ""},
    {"movetime wins over the clock", START, "wtime 60000 btime 60000 movetime 2000", 63, 0, 0, 1950, 1950, false,
     false, "", ""},
    {"movetime before the clock", START, "movetime 2000 wtime 60000", 63, 0, 0, 1950, 1950, false, false, "", ""},
    {"movetime below the overhead", START, "movetime 30", 63, 0, 0, 1, 1, false, false, "", ""},
    {"movetime 0 leaves the clock", START, "movetime 0 wtime 60000", 63, 0, 0, 59950 / 32, 11990, false, false, "",
     ""},
    {"depth", START, "depth 5", 5, 0, 0, NONE, NONE, false, false, "", ""},
    {"depth past the search's", START, "depth 100", 63, 0, 0, NONE, NONE, false, false, "", ""},
    {"depth with a clock", START, "depth 7 wtime 60000", 7, 0, 0, 59950 / 32, 11990, false, false, "", ""},
    {"nodes", START, "nodes 5000", 63, 5000, 0, NONE, NONE, false, false, "", ""},
    {"mate", START, "mate 3", 63, 0, 3, NONE, NONE, false, false, "", ""},
    {"the longest mate searched for", START, "mate 31", 63, 0, 31, NONE, NONE, false, false, "", ""},
    {"infinite", START, "infinite", 63, 0, 0, NONE, NONE, true, false, "", ""},
    {"infinite with a clock", START, "infinite wtime 60000", 63, 0, 0, 59950 / 32, 11990, true, false, "", ""},
    {"ponder keeps the clock for the hit", START, "ponder wtime 60000 btime 60000", 63, 0, 0, 59950 / 32, 11990,
     false, true, "", ""},
    {"unknown words are passed over", START, "fast wtime 60000 please", 63, 0, 0, 59950 / 32, 11990, false, false,
     "", ""},
    // No limit for the side to move: the search runs until "stop".
    {"nothing at all", START, "", 63, 0, 0, NONE, NONE, true, false, "", ""},
    {"only the other side's clock", START, "btime 60000 binc 1000", 63, 0, 0, NONE, NONE, true, false, "", ""},
    {"only the other side's clock, black to move", START_BLACK, "wtime 60000 winc 1000", 63, 0, 0, NONE, NONE, true,
     false, "", ""},
    {"an increment alone is no clock", START, "winc 1000 movestogo 10", 63, 0, 0, NONE, NONE, true, false, "", ""},
    {"depth 0 is no limit", START, "depth 0", 63, 0, 0, NONE, NONE, true, false, "", ""},
    {"nodes 0 is no limit", START, "nodes 0", 63, 0, 0, NONE, NONE, true, false, "", ""},
    {"a mate of the longest the depth reaches", START, "mate 32", 63, 0, 32, NONE, NONE, false, false, "", ""},
    {"a mate too long to search for is any mate", START, "mate 40", 63, 0, 32, NONE, NONE, false, false, "", ""},
    {"ponder with no clock", START, "ponder", 63, 0, 0, NONE, NONE, true, true, "", ""},
    // Root moves.
    {"searchmoves", START, "searchmoves e2e4 d2d4", 63, 0, 0, NONE, NONE, true, false, "e2e4 d2d4", ""},
    {"searchmoves, each once, legal ones only", START, "depth 4 searchmoves e2e4 e2e4 zz e7e5 g1f3 E2E4 e2e4q", 4, 0,
     0, NONE, NONE, false, false, "e2e4 g1f3",
     "info string searchmoves: zz is no legal move here\n"
     "info string searchmoves: e7e5 is no legal move here\n"
     "info string searchmoves: E2E4 is no legal move here\n"
     "info string searchmoves: e2e4q is no legal move here\n"},
    {"searchmoves end at the next keyword", START, "searchmoves e2e4 depth 3 d2d4", 3, 0, 0, NONE, NONE, false,
     false, "e2e4", ""},
    {"searchmoves of black", START_BLACK, "searchmoves e7e5 e2e4 g8f6", 63, 0, 0, NONE, NONE, true, false,
     "e7e5 g8f6", "info string searchmoves: e2e4 is no legal move here\n"},
    {"searchmoves with none listed", START, "wtime 1000 searchmoves", 63, 0, 0, 950 / 32, 190, false, false, "", ""},
    // Numbers of any size saturate; clocks that large mean "very long".
    {"a clock of INT64_MAX", START, "wtime 9223372036854775807", 63, 0, 0, (LONGEST - 50) / 32, 2 * (LONGEST - 50) / 10,
     false, false, "", ""},
    {"a clock of 20 digits", START, "wtime 99999999999999999999", 63, 0, 0, (LONGEST - 50) / 32,
     2 * (LONGEST - 50) / 10, false, false, "", ""},
    {"an increment of INT64_MAX", START, "wtime 99999999999999999999 winc 9223372036854775807", 63, 0, 0,
     3 * (LONGEST - 50) / 10, 3 * (LONGEST - 50) / 10, false, false, "", ""},
    {"moves to go of 20 digits", START, "wtime 60000 movestogo 99999999999999999999", 63, 0, 0, 0, 11990, false,
     false, "", ""},
    {"movetime of 20 digits", START, "movetime 99999999999999999999", 63, 0, 0, LONGEST - 50, LONGEST - 50, false,
     false, "", ""},
    {"a negative movetime leaves the clock", START, "movetime -9223372036854775808 wtime 60000", 63, 0, 0,
     59950 / 32, 11990, false, false, "", ""},
    {"depth of 20 digits", START, "depth 99999999999999999999", 63, 0, 0, NONE, NONE, false, false, "", ""},
    {"nodes of 20 digits", START, "nodes 99999999999999999999", 63, INT64_MAX, 0, NONE, NONE, false, false, "", ""},
    {"negative nodes are no limit", START, "nodes -5 wtime 60000", 63, 0, 0, 59950 / 32, 11990, false, false, "",
     ""},
    {"mate of 20 digits is any mate", START, "mate 99999999999999999999", 63, 0, 32, NONE, NONE, false, false, "", ""},
    // A clock the GUI gives as already run out still is the side's clock:
    // no time left, not a search without end.
    {"a clock run out", START, "wtime -20 btime 5000 winc 1000", 63, 0, 0, 1, 1, false, false, "", ""},
    {"a clock of INT64_MIN", START, "wtime -9223372036854775808", 63, 0, 0, 0, 1, false, false, "", ""},
    // Words that want a number and get none.
    {"a clock that is no number", START, "wtime abc btime 1000", 63, 0, 0, NONE, NONE, true, false, "",
     "info string go wtime wants a number\n"},
    {"depth at the end of the line", START, "wtime 1000 depth", 63, 0, 0, 950 / 32, 190, false, false, "",
     "info string go depth wants a number\n"},
    {"nodes with letters", START, "nodes 12x movetime 500", 63, 0, 0, 450, 450, false, false, "",
     "info string go nodes wants a number\n"},
};

TEST(ParseGo, LimitsFromTheLine) {
    for (const GoCase& c : kCases) {
        SCOPED_TRACE(std::string(c.what) + ": go " + c.args);
        setPosition(c.fen);
        const BoardSnapshot before = snapshot();
        // parseGo gets a modifiable buffer of the case's own, so nothing is written into the
        // table's literals; for the empty line &line[0] points at the terminating zero.
        std::string line = c.args;
        // The capture spans the parse alone and has to end before the checks, whose failure
        // messages go to stdout too.
        testing::internal::CaptureStdout();
        const GoRequest r = parseGo(&line[0], pos, 50);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        const SearchLimits& l = r.limits;
        EXPECT_EQ(l.depth, c.depth);
        EXPECT_EQ(l.nodes, c.nodes);
        EXPECT_EQ(l.mate, c.mate);
        EXPECT_EQ(l.searchtime, c.searchtime);
        EXPECT_EQ(l.maxtime, c.maxtime);
        EXPECT_LE(l.searchtime, l.maxtime) << "the soft limit is never past the hard one";
        EXPECT_EQ(r.infinite, c.infinite);
        EXPECT_EQ(r.ponder, c.ponder);
        // The table needs no column for this: "ponder wtime 60000 btime 60000" has infinite false
        // and a budget, and still must not stop when that budget runs out.
        EXPECT_EQ(l.nostop, c.infinite || c.ponder) << "only \"stop\" (or a hit) ends these";
        std::string roots;
        for (int i = 0; i < l.rootMoveCount; i++) roots += (i ? " " : "") + moveText(l.rootMoves[i]);
        EXPECT_EQ(roots, c.roots);
        // parseGo is handed pos itself, so a move tried out on it and not taken back would show
        // here.
        EXPECT_TRUE(snapshot() == before) << "reading the line changes no board";
    }
}

TEST(ParseGo, TheOverheadIsKeptBack) {
    setPosition(START);
    // Overheads of 0, 50 and 1000 leave 3000, 2950 and 2000 of the movetime, and give hard limits
    // of 2000, 1990 and 1800 from the clock of 10000.
    for (const int overhead : {0, 50, 1000}) {
        std::string line = "wtime 10000 movetime 3000";
        const GoRequest r = parseGo(&line[0], pos, overhead);
        EXPECT_EQ(r.limits.maxtime, static_cast<uint64_t>(3000 - overhead)) << overhead;
        // Without the movetime, which wins over the clock, the same clock now sets the limit.
        line = "wtime 10000";
        const GoRequest clock = parseGo(&line[0], pos, overhead);
        EXPECT_EQ(clock.limits.maxtime, static_cast<uint64_t>(2 * (10000 - overhead) / 10)) << overhead;
    }
}

TEST(ParseGo, EveryLegalMoveFitsTheRootList) {
    // 218 legal moves: the most any position has.
    setPosition("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
    Move legal[MAX_MOVES];
    const int n = generateLegal(pos, pos.onmove, legal);
    ASSERT_EQ(n, 218);
    std::string line = "depth 1 searchmoves";
    // Each move is written twice, 436 words for 218 moves, so the count checked below also shows
    // that a repeat takes no place in the list.
    for (int i = 0; i < n; i++) line += " " + moveText(legal[i]) + " " + moveText(legal[i]);
    const GoRequest r = parseGo(&line[0], pos, 50);
    // The count has to be right before the loop reads the list by index; the moves then stand in
    // the generator's order, which is the order they were written in.
    ASSERT_EQ(r.limits.rootMoveCount, n);
    for (int i = 0; i < n; i++) EXPECT_EQ(r.limits.rootMoves[i], legal[i]) << i;
}

}  // namespace
