// What reaches the search from the protocol lines, seen from outside: the
// UCI lines that end the turn of a search waiting for "stop", and the xboard
// clock that sets how long the engine thinks.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "e2e/uci_session.h"
#include "support/case_name.h"
#include "support/engine_cmd.h"
#include "support/engine_moves.h"

using namespace uci_session;

namespace {

int bestmoves(const Lines& lines) {
    int n = 0;
    for (const auto& l : lines) n += std::regex_match(l, kBestLine);
    return n;
}

// A line sent while a search waits for "stop" (running, or done with its
// depth and waiting for its release). Lines are read in order, so the
// "readyok" sent behind it shows whether the turn ended there: its bestmove
// comes before the answer, or not at all until "stop".
struct TurnCase {
    const char* what;
    const char* go;
    bool finished;          // the line is sent once the search has ended by itself
    const char* line;
    int bestmovesBefore;    // bestmoves printed before the readyok
    const char* position;   // the position afterwards, as a line that ends in its moves
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.what; }

const char* const GAME = "position startpos moves e2e4 e7e5";

const char* const D4 = "position startpos moves d2d4";
const char* const NEW_GAME = "position startpos moves";
const char* const PONDER = "go ponder wtime 60000 btime 60000";

const TurnCase kTurns[] = {
    {"position ends an analysis", "go infinite", false, D4, 1, D4},
    {"go ends an analysis and searches", "go infinite", false, "go depth 1", 2, GAME},
    {"ucinewgame ends an analysis", "go infinite", false, "ucinewgame", 1, NEW_GAME},
    {"position ends a ponder search", PONDER, false, D4, 1, D4},
    {"go ends a ponder search and searches", PONDER, false, "go depth 1", 2, GAME},
    {"ucinewgame ends a ponder search", PONDER, false, "ucinewgame", 1, NEW_GAME},
    {"position ends the wait of a finished analysis", "go depth 2 infinite", true, D4, 1, D4},
    {"go ends the wait of a finished ponder search", "go ponder depth 2", true, "go depth 1", 2, GAME},
    {"setoption does not end an analysis", "go infinite", false, "setoption name MultiPV value 1", 0, GAME},
    {"setoption does not end a ponder search", PONDER, false, "setoption name Ponder value true", 0, GAME},
};

class TurnEnd : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnEnd, ByTheLinesThatEndIt) {
    const TurnCase& c = GetParam();
    Uci e;
    e.send(GAME);
    e.send(c.go);
    // The closing node count comes once the search is done, before its wait.
    ASSERT_TRUE(e.pipe->expectLine(c.finished ? kTotalLine : kInfoLine, REPLY_MS)) << e.pipe->transcript();
    e.send(c.line);
    const Lines before = e.sync();
    // A search still under way here would never give its bestmove below.
    ASSERT_EQ(bestmoves(before), c.bestmovesBefore) << e.pipe->transcript();
    if (c.bestmovesBefore == 0) {
        e.send("stop");
        EXPECT_TRUE(e.awaitBest().ok);
    }
    // The line that waited was carried out after the search.
    e.send("go depth 1");
    const Search s = e.awaitBest();
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(e.accepts(std::string(c.position) + " " + s.best)) << s.best;
}

INSTANTIATE_TEST_SUITE_P(Cases, TurnEnd, ::testing::ValuesIn(kTurns),
                         [](const ::testing::TestParamInfo<TurnCase>& i) {
                             return kelvaris_test::caseName(i.param.what);
                         });

// The xboard clock. After each iteration the engine starts another only
// while its elapsed time is at most half the soft limit, and the thinking
// line shows that time in centiseconds: a line followed by another within
// the same search shows at most a twentieth of the limit in milliseconds.
// With no moves per control the soft limit is a 32nd of the clock.
const std::regex kThinking(R"(^ *(\d+) +-?\d+ +(\d+) +\d+  )");

void expectWithinBudget(const Lines& thinking, int softLimitMs) {
    EXPECT_FALSE(thinking.empty()) << "no thinking line";
    for (size_t i = 0; i < thinking.size(); i++) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(thinking[i], m, kThinking)) << thinking[i];
        const int cs = std::stoi(m[2]);
        if (i + 1 < thinking.size()) {
            EXPECT_LE(20 * cs, softLimitMs) << "another iteration after " << cs << " cs: " << thinking[i];
        }
    }
}

TEST(XboardClock, TheTimeCommandSetsEachSearchsBudget) {
    using kelvaris_test::awaitMove;
    using kelvaris_test::EngineMove;
    TempDir dir;  // no book: every move is searched
    EnginePipe pipe(engineArgv(), dir.path());
    ASSERT_TRUE(pipe.started()) << pipe.error();
    pipe.send("xboard");
    ASSERT_TRUE(pipe.expectLine("feature ", REPLY_MS));
    // The last "time" before the move counts: 3.2 s, a soft limit of 100 ms.
    for (const char* l : {"new", "post", "level 0 5 0", "time 30000", "otim 30000", "time 320", "otim 320", "go"})
        pipe.send(l);
    const EngineMove first = awaitMove(pipe);
    ASSERT_FALSE(first.move.empty());
    expectWithinBudget(first.thinking, 100);
    // A new clock for the next move: 1.6 s, 50 ms.
    for (const char* l : {"time 160", "otim 300", "a7a6"}) pipe.send(l);
    const EngineMove second = awaitMove(pipe);
    ASSERT_FALSE(second.move.empty());
    expectWithinBudget(second.thinking, 50);
    pipe.send("quit");
    EXPECT_EQ(pipe.waitExit(REPLY_MS), 0);
}

}  // namespace
