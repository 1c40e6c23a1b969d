// The engine thinking over real pipes: thinking, move and report lines in
// their exact formats, mates found and announced, a search stopped by input,
// odd depth limits, and a long game of the engine against itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_cmd.h"

using kelvaris_test::EnginePipe;
using kelvaris_test::engineArgv;
using kelvaris_test::REPLY_MS;
using kelvaris_test::TempDir;

namespace {

const std::regex kMoveLine("^move ([a-h][1-8][a-h][1-8][qrbn]?)$");
const std::regex kThinkingStart("^[ 0-9][0-9] ");
const std::regex kResultLine("^(1-0 \\{White mates\\}|0-1 \\{Black mates\\}|1/2-1/2 \\{.*\\})$");
const std::regex kReportLine("^kibitz W: (-?[0-9]+) Nodes: ([0-9]+) QNodes: ([0-9]+) Evals: ([0-9]+) "
                             "cs: ([0-9]+) knps: ([0-9]+)$");
const std::regex kDivideLine("^([a-h][1-8][a-h][1-8][qrbn]?) [0-9]+$");

// One engine in its own directory (so no book is found), answered "xboard".
struct Engine {
    TempDir dir;
    EnginePipe pipe{engineArgv(), dir.path()};
    Engine() {
        EXPECT_TRUE(pipe.started()) << pipe.error();
        pipe.send("xboard");
        EXPECT_TRUE(pipe.expectLine("feature ", REPLY_MS)) << pipe.transcript();
    }
    ~Engine() {
        pipe.send("quit");
        pipe.waitExit(REPLY_MS);
    }
};

struct Thinking {
    int depth, score, cs;
    unsigned long nodes;
    std::vector<std::string> pv;
};

// Parses a thinking line and checks it is exactly what
// "%2d %5d %6d %9lu  " and the PV moves, each followed by a blank, print.
bool parseThinking(const std::string& line, Thinking* t) {
    std::istringstream in(line);
    if (!(in >> t->depth >> t->score >> t->cs >> t->nodes)) return false;
    char head[96];
    std::snprintf(head, sizeof head, "%2d %5d %6d %9lu  ", t->depth, t->score, t->cs, t->nodes);
    if (line.compare(0, std::string(head).size(), head) != 0) return false;
    const std::string moves = line.substr(std::string(head).size());
    static const std::regex pvText("^([a-h][1-8][a-h][1-8][qrbn]? )+$");
    if (!std::regex_match(moves, pvText)) return false;
    std::istringstream m(moves);
    t->pv.clear();
    for (std::string w; m >> w;) t->pv.push_back(w);
    return true;
}

// Everything "go" prints with thinking output on, up to the report line.
struct Answer {
    std::vector<Thinking> thinking;
    std::string move;
    std::smatch report;
    std::string reportLine;
    bool ok = false;
};

Answer readAnswer(EnginePipe& p, int ms = REPLY_MS) {
    Answer a;
    for (;;) {
        auto line = p.readLine(ms);
        if (!line) {
            ADD_FAILURE() << "no move line\n" << p.transcript();
            return a;
        }
        std::smatch m;
        if (std::regex_match(*line, m, kMoveLine)) {
            a.move = m[1];
            break;
        }
        Thinking t;
        if (!parseThinking(*line, &t)) {
            ADD_FAILURE() << "not a thinking line: [" << *line << "]";
            return a;
        }
        a.thinking.push_back(t);
    }
    EXPECT_EQ(p.readLine(REPLY_MS).value_or("<none>"), "") << "the report starts with an empty line";
    a.reportLine = p.readLine(REPLY_MS).value_or("<none>");
    a.ok = std::regex_match(a.reportLine, a.report, kReportLine);
    EXPECT_TRUE(a.ok) << "[" << a.reportLine << "]";
    return a;
}

// The legal moves of the position: "divide" at depth 1. Leaves sd at 1.
std::set<std::string> legalMoves(EnginePipe& p, size_t expected) {
    p.send("sd 1");
    p.send("divide");
    std::set<std::string> moves;
    while (moves.size() < expected) {
        auto r = p.expectLine(kDivideLine, REPLY_MS);
        if (!r) {
            ADD_FAILURE() << r.describe();
            break;
        }
        moves.insert(r.line.substr(0, r.line.find(' ')));
    }
    return moves;
}

}  // namespace

TEST(SearchE2E, GoPrintsThinkingMoveAndReport) {
    Engine e;
    auto& p = e.pipe;
    p.send("new");
    p.send("force");
    const auto legal = legalMoves(p, 20);
    p.send("sd 4");
    p.send("go");
    const Answer a = readAnswer(p);
    ASSERT_EQ(a.thinking.size(), 4u);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(a.thinking[i].depth, i + 1);
        EXPECT_FALSE(a.thinking[i].pv.empty());
        if (i) {
            EXPECT_GE(a.thinking[i].nodes, a.thinking[i - 1].nodes) << "nodes count the whole search";
        }
    }
    EXPECT_EQ(legal.count(a.move), 1u) << a.move;
    const Thinking& last = a.thinking.back();
    EXPECT_EQ(a.move, last.pv.front()) << "the move is the last line's first PV move";
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(std::stoi(a.report[1]), last.score) << "W is the last iteration's value";
    EXPECT_EQ(std::stoul(a.report[2]) + std::stoul(a.report[3]), last.nodes);
    EXPECT_GT(std::stoul(a.report[4]), 0u) << "evaluations";
    // The move is on the board: the engine, now playing White, waits.
    EXPECT_TRUE(p.drainFor(300).empty());
    EXPECT_TRUE(p.drainStderrFor(0).empty());
}

TEST(SearchE2E, NopostLeavesOnlyTheMoveLine) {
    Engine e;
    auto& p = e.pipe;
    p.send("new");
    p.send("force");
    p.send("nopost");
    p.send("sd 3");
    p.send("go");
    auto first = p.readLine(REPLY_MS);
    ASSERT_TRUE(first.has_value()) << p.transcript();
    EXPECT_TRUE(std::regex_match(*first, kMoveLine)) << *first;
    EXPECT_TRUE(p.drainFor(300).empty()) << p.transcript();
}

TEST(SearchE2E, MatesAreFoundAndAnnounced) {
    struct Case {
        const char* name;
        const char* fen;
        std::vector<std::string> play;  // engine move, our reply, engine move, ...
        int w;                          // report value of the first move
        const char* result;
    } cases[] = {
        {"white mates in one", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", {"a1a8"}, 31999, "1-0 {White mates}"},
        {"black mates in one", "r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", {"a8a1"}, 31999, "0-1 {Black mates}"},
        {"white mates in two", "r1b2k1r/ppp1bppp/8/1B1Q4/5q2/2P5/PPP2PPP/R3R1K1 w - - 1 1",
         {"d5d8", "e7d8", "e1e8"}, 31997, "1-0 {White mates}"},
    };
    for (const auto& c : cases) {
        Engine e;
        auto& p = e.pipe;
        p.send("force");
        p.send("setboard " + std::string(c.fen));
        p.send("sd 6");
        p.send("go");
        Answer a = readAnswer(p);
        EXPECT_EQ(a.move, c.play[0]) << c.name;
        if (a.ok) {
            EXPECT_EQ(std::stoi(a.report[1]), c.w) << c.name;
        }
        for (size_t i = 1; i + 1 < c.play.size(); i += 2) {
            p.send(c.play[i]);
            a = readAnswer(p);
            EXPECT_EQ(a.move, c.play[i + 1]) << c.name;
        }
        EXPECT_EQ(p.readLine(REPLY_MS).value_or("<none>"), c.result) << c.name;
        EXPECT_TRUE(p.drainStderrFor(0).empty()) << c.name;
    }
}

TEST(SearchE2E, GoWithNoLegalMoveAnnouncesTheResultOnly) {
    Engine e;
    auto& p = e.pipe;
    p.send("force");
    p.send("setboard rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
    p.send("go");
    EXPECT_EQ(p.readLine(REPLY_MS).value_or("<none>"), "0-1 {Black mates}");
    p.send("setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    p.send("go");
    EXPECT_EQ(p.readLine(REPLY_MS).value_or("<none>"), "1/2-1/2 {Stalemate}");
    // The engine stopped playing and still answers.
    p.send("sd 1");
    p.send("perft");
    EXPECT_EQ(p.readLine(REPLY_MS).value_or("<none>"), "Depth: 1 Nodes: 0");
}

TEST(SearchE2E, InputStopsALongSearchAndIsReadAfterTheMove) {
    Engine e;
    auto& p = e.pipe;
    p.send("force");
    p.send("setboard r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8");
    p.send("sd 30");
    p.send("st 0");
    p.send("time 9999999");
    p.send("go");
    // Let it get going, then send two lines: the first stops the search, and
    // both are acted on only after the move (perft at depth 30 would never end).
    auto started = p.expectLine(std::regex("^ 4 "), REPLY_MS);
    ASSERT_TRUE(started) << started.describe();
    p.send("sd 1");
    p.send("perft");
    auto moved = p.expectLine(kMoveLine, REPLY_MS * 3);
    ASSERT_TRUE(moved) << moved.describe();
    for (const auto& l : moved.skipped) {
        EXPECT_NE(l.rfind("Depth:", 0), 0u) << "perft ran during the search";
    }
    auto report = p.expectLine(kReportLine, REPLY_MS);
    ASSERT_TRUE(report) << report.describe();
    auto perft = p.expectLine("Depth: ", REPLY_MS);
    ASSERT_TRUE(perft) << perft.describe();
    EXPECT_TRUE(std::regex_match(perft.line, std::regex("^Depth: 1 Nodes: [1-9][0-9]*$"))) << perft.line;
    EXPECT_TRUE(p.drainFor(300).empty()) << "only depth 1 was counted";
}

TEST(SearchE2E, FixedTimePerMoveMoves) {
    Engine e;
    auto& p = e.pipe;
    p.send("new");
    p.send("force");
    const auto legal = legalMoves(p, 20);
    p.send("sd 32");
    p.send("st 1");
    p.send("go");
    auto moved = p.expectLine(kMoveLine, 15000);
    ASSERT_TRUE(moved) << moved.describe();
    EXPECT_EQ(legal.count(moved.line.substr(5)), 1u) << moved.line;
}

// A fixed time per move is the interface's hard limit too: "st 1" ends the
// search by the engine's clock, also where quiescence explodes. The engine's
// thinking lines and its report show its own elapsed time, which no
// iteration may end past: the last position's first iteration alone takes
// seconds, so a hard limit not heard in quiescence shows there. (The budget
// with its reserve is the xboard unit tests'; the wall time from "go" to the
// move is bench/answer_bench.py's.)
TEST(SearchE2E, OneSecondPerMoveEndsTheSearchByTheClock) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        // Quiescence explodes here: thousands of its nodes under each search node.
        "r3k1N1/P2N4/bRppnp1p/BBP1B3/R3K1Rr/bRp5/n1pp4/8 b - - 0 1",
        "3QbB2/2PR1p1P/3b1ppn/pBn2PpP/1NK2P2/1rp1pr2/P2PP2p/1R2kN1q b - - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        Engine e;
        auto& p = e.pipe;
        p.send("force");
        p.send(std::string("setboard ") + fen);
        p.send("sd 32");
        p.send("st 1");
        p.send("ready?");  // answered once everything above is done
        const auto ready = p.expectLine("UNKNOWN COMMAND: ready?", REPLY_MS);
        ASSERT_TRUE(ready) << p.transcript();
        ASSERT_TRUE(ready.skipped.empty()) << "the position was refused\n" << p.transcript();
        ASSERT_EQ(p.readLine(REPLY_MS).value_or("<none>"), "") << "the line end of the command quoted";
        p.send("go");
        const Answer a = readAnswer(p);
        ASSERT_TRUE(a.ok) << p.transcript();
        for (const Thinking& t : a.thinking) EXPECT_LE(t.cs, 100) << "depth " << t.depth << " ended past the limit";
        EXPECT_LE(std::stoi(a.report[5]), 100) << a.reportLine;
    }
}

TEST(SearchE2E, OutOfRangeDepthLimitsStillPlayALegalMove) {
    for (const char* limit : {"sd 0", "sd -3", "sd 100"}) {
        Engine e;
        auto& p = e.pipe;
        p.send("force");
        p.send("setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
        const auto legal = legalMoves(p, 48);
        p.send(limit);
        p.send("st 1");  // sd 100 runs to the clock, 63 plies at most
        p.send("go");
        const Answer a = readAnswer(p, 30000);
        EXPECT_EQ(legal.count(a.move), 1u) << limit << ": " << a.move;
        if (std::string(limit) != "sd 100") {
            ASSERT_EQ(a.thinking.size(), 1u) << limit;
            EXPECT_EQ(a.thinking[0].depth, 1) << limit;
        }
        for (const auto& t : a.thinking) EXPECT_LE(t.depth, 63);
        EXPECT_TRUE(p.drainStderrFor(0).empty()) << limit;
    }
}

TEST(SearchE2E, SelfPlayAtSmallDepthNeverPlaysAnIllegalMove) {
    // Two engines play each other, each checking the other's moves against
    // its own legal list. Games that end are started again until enough
    // plies have been played.
    Engine white, black;
    auto startGame = [&] {
        black.pipe.send("new");
        black.pipe.send("sd 3");  // plays Black after "new"
        white.pipe.send("new");
        white.pipe.send("sd 3");
        white.pipe.send("go");  // White to move: plays White
    };
    const std::regex moveOrResult("^(move [a-h][1-8][a-h][1-8][qrbn]?|1-0 .*|0-1 .*|1/2-1/2 .*)$");
    startGame();
    EnginePipe* mover = &white.pipe;
    EnginePipe* other = &black.pipe;
    int plies = 0, games = 1;
    while (plies < 240) {
        auto r = mover->expectLine(moveOrResult, REPLY_MS);
        // A refused move is reported on standard output, among the lines passed over.
        for (const auto& l : r.skipped) EXPECT_EQ(l.rfind("Illegal move", 0), std::string::npos) << l;
        ASSERT_TRUE(r) << "ply " << plies << ": " << r.describe() << "\n" << mover->transcript();
        if (r.line.rfind("move ", 0) != 0) {
            // The move just received ended the game. The engine that played
            // it has announced the same result after its report.
            auto same = other->expectLine(moveOrResult, REPLY_MS);
            EXPECT_EQ(same.line, r.line) << "both engines agree on the result";
            std::fprintf(stderr, "game %d ended after %d plies: %s\n", games, plies, r.line.c_str());
            startGame();
            mover = &white.pipe;
            other = &black.pipe;
            games++;
            continue;
        }
        other->send(r.line.substr(5));
        plies++;
        std::swap(mover, other);
    }
    for (auto* p : {&white.pipe, &black.pipe}) EXPECT_EQ(p->drainStderrFor(200), std::vector<std::string>{});
    RecordProperty("games", games);
}
