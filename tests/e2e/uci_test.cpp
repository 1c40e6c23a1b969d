// The UCI mode over real pipes: the handshake, every command, the info and
// bestmove lines, searches that wait for "stop" or "ponderhit", refused
// position lines, long games sent whole before every move, and the book.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/uci_session.h"
#include "support/case_name.h"
#include "support/engine_cmd.h"

namespace {

using namespace uci_session;

// The thinking-line node counts, depth by depth, of "sd depth" and "go"
// in xboard mode after the set-up lines.
std::vector<unsigned long long> xboardNodes(const Lines& setup, int depth) {
    TempDir dir;
    EnginePipe p(engineArgv(), dir.path());
    p.send("xboard");
    p.send("force");
    for (const auto& l : setup) p.send(l);
    p.send("sd " + std::to_string(depth));
    p.send("go");
    auto r = p.expectLine("move ", REPLY_MS);
    EXPECT_TRUE(r) << r.describe();
    std::vector<unsigned long long> nodes;
    for (const auto& l : r.skipped) {
        std::istringstream in(l);
        int d, score, cs;
        unsigned long long n;
        if (in >> d >> score >> cs >> n) nodes.push_back(n);
    }
    p.send("quit");
    p.waitExit(REPLY_MS);
    return nodes;
}

std::string joined(const Lines& moves) {
    std::string s;
    for (const auto& m : moves) s += " " + m;
    return s;
}

}  // namespace

TEST(Uci, HandshakeNamesTheEngineAsTheFeatureLineDoes) {
    TempDir dir;
    EnginePipe xb(engineArgv(), dir.path());
    xb.send("xboard");
    auto feature = xb.expectLine("feature ", REPLY_MS);
    ASSERT_TRUE(feature) << feature.describe();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(feature.line, m, std::regex("myname=\"([^\"]+)\"")));
    xb.send("quit");

    Uci e;
    ASSERT_GE(e.handshake.size(), 2u);
    EXPECT_EQ(e.handshake[0], "id name " + m[1].str());
    EXPECT_EQ(e.handshake[1].rfind("id author ", 0), 0u) << e.handshake[1];
    Lines options(e.handshake.begin() + 2, e.handshake.end());
    // The range of ratings is where the levels were measured: its default is its top.
    const std::regex elo("^option name UCI_Elo type spin default ([0-9]+) min [0-9]+ max ([0-9]+)$");
    for (std::string& o : options) {
        std::smatch range;
        if (std::regex_match(o, range, elo) && range[1] == range[2]) o = "option name UCI_Elo (measured range)";
    }
    EXPECT_EQ(options, (Lines{"option name Ponder type check default false",
                              "option name OwnBook type check default true",
                              "option name Move Overhead type spin default 50 min 0 max 5000",
                              "option name Threads type spin default 1 min 1 max 64",
                              // A 32-bit build has no address space for more.
                              std::string("option name Hash type spin default 48 min 1 max ") +
                                  (sizeof(void*) == 8 ? "65536" : "1024"),
                              "option name Clear Hash type button",
                              "option name MultiPV type spin default 1 min 1 max 16",
                              "option name UCI_AnalyseMode type check default false",
                              "option name UCI_Chess960 type check default false",
                              "option name UCI_ShowWDL type check default false",
                              "option name UCI_LimitStrength type check default false",
                              "option name UCI_Elo (measured range)",
                              "option name Skill Level type spin default 20 min 0 max 20",
                              "option name Variety type spin default 0 min 0 max 100",
                              "option name Search type combo default classic var classic var extended",
                              "option name BookFile type string default kelbook.pgn",
                              "option name Debug Log File type string default <empty>"}));
    // Unknown words before a command are skipped; unknown lines and the
    // commands that print nothing print nothing.
    EXPECT_TRUE(e.sync({"debug on", "register later", "xboard", "stop", "ponderhit", "ucinewgame"}).empty());
    e.send("joho isready");
    EXPECT_TRUE(e.pipe->expectLine("readyok", REPLY_MS));
    // A setting is confirmed as it is now in force, under the option's own name.
    EXPECT_EQ(e.sync({"setoption name Ponder value true", "setoption name ownbook value FALSE",
                      "setoption name Move Overhead value 20", "setoption name Move Overhead value 99999"}),
              (Lines{"info string option Ponder set to true", "info string option OwnBook set to false",
                     "info string option Move Overhead set to 20", "info string option Move Overhead set to 5000"}));
    EXPECT_EQ(e.sync({"setoption name Contempt value 64", "setoption name Ponder value maybe",
                      "setoption name Move Overhead value lots"}),
              (Lines{"info string no option Contempt", "info string option Ponder wants true or false",
                     "info string option Move Overhead wants a number"}));
    e.send("quit");
    EXPECT_EQ(e.pipe->waitExit(REPLY_MS), 0);
}

// The option lines give the values in force as their defaults: those of the
// command line at first, then those set.
TEST(Uci, OptionLinesShowTheValuesInForce) {
    Uci e("", {"-threads", "2", "-hash", "16", "-skill", "5", "-variety", "30", "-search", "extended", "-book",
               "games.pgn"});
    auto defaults = [](const Lines& lines) {
        Lines d;
        const std::regex option("^option name (.+) type [a-z]+ default (\\S+).*$");
        for (const auto& l : lines) {
            std::smatch m;
            if (std::regex_match(l, m, option)) d.push_back(m[1].str() + "=" + m[2].str());
        }
        return d;
    };
    const Lines fromCommandLine = {"Ponder=false", "OwnBook=true", "Move Overhead=50", "Threads=2", "Hash=16",
                                   "MultiPV=1", "UCI_AnalyseMode=false", "UCI_Chess960=false", "UCI_ShowWDL=false",
                                   "UCI_LimitStrength=false", "UCI_Elo=2240", "Skill Level=5", "Variety=30",
                                   "Search=extended", "BookFile=games.pgn", "Debug Log File=<empty>"};
    EXPECT_EQ(defaults(e.handshake), fromCommandLine);
    e.sync({"setoption name Threads value 3", "setoption name Hash value 8", "setoption name MultiPV value 4",
            "setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1600",
            "setoption name Ponder value true", "setoption name Search value classic",
            "setoption name UCI_Chess960 value true", "setoption name UCI_ShowWDL value true",
            "setoption name BookFile value my games.pgn"});
    e.send("uci");
    auto again = e.pipe->expectLine("uciok", REPLY_MS);
    ASSERT_TRUE(again) << again.describe();
    EXPECT_EQ(defaults(again.skipped),
              (Lines{"Ponder=true", "OwnBook=true", "Move Overhead=50", "Threads=3", "Hash=8", "MultiPV=4",
                     "UCI_AnalyseMode=false", "UCI_Chess960=true", "UCI_ShowWDL=true", "UCI_LimitStrength=true",
                     "UCI_Elo=1600", "Skill Level=5", "Variety=30", "Search=classic", "BookFile=my",
                     "Debug Log File=<empty>"}));
    // A rating on the command line turns the rating on.
    Uci rated("", {"-elo", "1800"});
    const Lines d = defaults(rated.handshake);
    EXPECT_NE(std::find(d.begin(), d.end(), "UCI_LimitStrength=true"), d.end());
    EXPECT_NE(std::find(d.begin(), d.end(), "UCI_Elo=1800"), d.end());
}

TEST(Uci, AnyOtherFirstLineKeepsXboardMode) {
    TempDir dir;
    EnginePipe p(engineArgv(), dir.path());
    p.send("protover 2");
    p.send("uci");
    auto r = p.expectLine("UNKNOWN COMMAND: uci", REPLY_MS);
    EXPECT_TRUE(r) << r.describe();
    EXPECT_TRUE(r.skipped.empty()) << r.skipped.front();
    p.send("quit");
    EXPECT_EQ(p.waitExit(REPLY_MS), 0);
}

// The same engine: the iterations of "go depth N" search exactly the nodes
// of xboard's "sd N" and "go" on the same position in a fresh process.
struct SameSearchCase {
    const char* name;
    Lines xboardSetup;
    std::string position;
    int depth;
};

// What gtest shows of a case: its lines, not its bytes.
static void PrintTo(const SameSearchCase& c, std::ostream* os) {
    *os << c.name << " (\"" << c.position << "\", depth " << c.depth << ")";
}

class SameSearch : public ::testing::TestWithParam<SameSearchCase> {};

TEST_P(SameSearch, GoDepthCountsTheNodesOfXboardSd) {
    const auto& c = GetParam();
    const auto expected = xboardNodes(c.xboardSetup, c.depth);
    ASSERT_EQ(expected.size(), static_cast<size_t>(c.depth));
    Uci e;
    const Search s = e.go(c.position, "go depth " + std::to_string(c.depth));
    ASSERT_TRUE(s.ok);
    std::vector<unsigned long long> got;
    for (const auto& i : s.info) got.push_back(i.nodes);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(s.total, expected.back());
}

const SameSearchCase kSameSearchCases[] = {
    {"start", {}, "position startpos", 7},
    {"after_moves", {"e2e4", "c7c5", "g1f3"}, "position startpos moves e2e4 c7c5 g1f3", 7},
    {"fen", {std::string("setboard ") + kKiwipete}, std::string("position fen ") + kKiwipete, 5},
    {"fen_and_moves",
     {"setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", "e8d7"},
     "position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 moves e2e4 e8d7",
     12},
};
INSTANTIATE_TEST_SUITE_P(Cases, SameSearch, ::testing::ValuesIn(kSameSearchCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Uci, InfoLinesCarryLegalVariationsAndTheBestmoveFollowsThem) {
    Uci e;
    const std::string position = std::string("position fen ") + kKiwipete;
    const Search s = e.go(position, "go depth 5");
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(s.other.empty()) << s.other.front();
    ASSERT_EQ(s.info.size(), 5u);
    for (size_t i = 0; i < s.info.size(); i++) {
        const Info& d = s.info[i];
        EXPECT_EQ(d.depth, static_cast<int>(i) + 1);
        EXPECT_FALSE(d.lowerBound);
        EXPECT_TRUE(e.accepts(position + " moves" + joined(d.pv))) << "depth " << d.depth;
    }
    EXPECT_EQ(s.best, s.info.back().pv[0]);
    if (s.info.back().pv.size() > 1) {
        EXPECT_EQ(s.ponder, s.info.back().pv[1]);
    }
    EXPECT_TRUE(e.accepts(position + " moves " + s.best + (s.ponder.empty() ? "" : " " + s.ponder)));
}

// Mate scores in moves, negative for the side that is mated; "go mate N"
// ends once such a mate is found.
TEST(Uci, MatesAreScoredInMoves) {
    Uci e;
    // White mates in two with the rooks.
    const std::string twoMoves = "position fen 6k1/8/8/8/8/8/R7/1R4K1 w - - 0 1";
    Search s = e.go(twoMoves, "go depth 6");
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.info.back().score, "mate 2");
    // Black to move is mated next move whatever it plays.
    s = e.go("position fen 7k/8/8/8/8/8/R7/1R4K1 b - - 0 1 moves h8g8 b1b7", "go depth 4");
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.info.back().score, "mate -1");
    // Any number of moves: beyond what the depth can reach, any mate found.
    for (const char* mate : {"go mate 2", "go mate 31", "go mate 32", "go mate 40", "go mate 99999999999"}) {
        s = e.go(twoMoves, mate);
        ASSERT_TRUE(s.ok) << mate;
        EXPECT_EQ(s.info.back().score, "mate 2") << mate;
        EXPECT_LT(s.info.back().depth, 10) << mate;
    }
    // Without a mate the depth ends it.
    s = e.go("position startpos", "go mate 40 depth 3");
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.info.back().depth, 3);
}

TEST(Uci, NoLegalMoveGivesTheNullMove) {
    Uci e;
    Search s = e.go("position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go depth 3");
    EXPECT_EQ(s.best, "0000");
    EXPECT_EQ(s.other, Lines{"info depth 0 score mate 0"});
    e.send("position fen 7k/8/6QK/8/8/8/8/8 b - - 0 1");
    e.send("go infinite");
    // Even with nothing to search, an analysis ends only on "stop".
    EXPECT_EQ(e.sync(), Lines{"info depth 0 score cp 0"});
    e.send("stop");
    s = e.awaitBest();
    EXPECT_EQ(s.best, "0000");
}

// Every way of limiting a search gives exactly one legal bestmove without "stop".
class GoLimit : public ::testing::TestWithParam<const char*> {};

TEST_P(GoLimit, EndsWithOneLegalBestmove) {
    Uci e;
    const std::string position = "position startpos moves e2e4 e7e5 g1f3";
    const Search s = e.go(position, GetParam());
    ASSERT_TRUE(s.ok);
    ASSERT_FALSE(s.info.empty());
    EXPECT_TRUE(e.accepts(position + " " + s.best));
    EXPECT_TRUE(e.sync().empty()) << "a second bestmove";
}

INSTANTIATE_TEST_SUITE_P(Cases, GoLimit,
                         ::testing::Values("go wtime 100 btime 100 winc 10 binc 10", "go btime 20 wtime 20",
                                           "go wtime 3000 btime 3000 movestogo 1", "go movetime 30",
                                           "go depth 1", "go nodes 5000", "go mate 1 depth 3",
                                           "go wtime 1000 btime 1000 junk 7 searchmoves"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return kelvaris_test::caseName(p.param);
                         });

TEST(Uci, NodesStopTheSearchAtTheNextPoll) {
    Uci e;
    const unsigned long long limit = 300000;
    const Search s = e.go(std::string("position fen ") + kKiwipete, "go nodes " + std::to_string(limit));
    ASSERT_TRUE(s.ok);
    EXPECT_GE(s.total, limit);
    // The poll comes every 65536 nodes of search and quiescence; the nodes
    // an aborted search touches on its way back are a few hundred.
    EXPECT_LT(s.total, limit + 65536 + 2000);
}

// Even one node completes the first iteration: the move played was searched.
TEST(Uci, TheSmallestNodeLimitStillCompletesTheFirstIteration) {
    Uci e;
    const Search s = e.go(std::string("position fen ") + kKiwipete, "go nodes 1");
    ASSERT_TRUE(s.ok);
    ASSERT_FALSE(s.info.empty());
    EXPECT_EQ(s.info.front().depth, 1);
    EXPECT_FALSE(s.info.front().lowerBound);
    EXPECT_EQ(s.best, s.info.back().pv.front());
    EXPECT_GT(s.total, 48u) << "every root move was searched";
}

TEST(Uci, SearchmovesRestrictTheRootMoves) {
    Uci e;
    const Search s = e.go("position startpos", "go depth 5 searchmoves a2a3 h2h3 e9e9");
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.other, Lines{"info string searchmoves: e9e9 is no legal move here"});
    EXPECT_TRUE(s.best == "a2a3" || s.best == "h2h3") << s.best;
    for (const auto& i : s.info) EXPECT_TRUE(i.pv[0] == "a2a3" || i.pv[0] == "h2h3") << i.pv[0];
    // The restriction is for that search only.
    const Search next = e.go("position startpos", "go depth 5");
    EXPECT_TRUE(next.best != "a2a3" && next.best != "h2h3") << next.best;
}

TEST(Uci, InfiniteSearchAnswersIsreadyAndEndsOnlyOnStop) {
    Uci e;
    e.send("position startpos");
    e.send("go infinite");
    ASSERT_TRUE(e.pipe->expectLine(kInfoLine, REPLY_MS));
    // readyok while the search goes on: more iterations follow it.
    EXPECT_FALSE(hasBestmove(e.sync()));
    auto more = e.pipe->expectLine(kInfoLine, REPLY_MS);
    EXPECT_TRUE(more) << more.describe();
    e.send("stop");
    const Search s = e.awaitBest();
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(e.sync().empty()) << "one bestmove per go";

    // A finished depth waits for "stop" too, answering meanwhile.
    e.send("go depth 2 infinite");
    auto done = e.pipe->expectLine("info nodes", REPLY_MS);
    ASSERT_TRUE(done) << done.describe();
    EXPECT_TRUE(e.sync().empty());
    e.send("stop");
    EXPECT_TRUE(e.awaitBest().ok);
}

TEST(Uci, PonderSearchEndsOnStopOrBecomesTheRealSearchOnPonderhit) {
    Uci e;
    e.send("position startpos moves e2e4 e7e5");
    e.send("go ponder wtime 600000 btime 600000");
    ASSERT_TRUE(e.pipe->expectLine(kInfoLine, REPLY_MS));
    EXPECT_FALSE(hasBestmove(e.sync()));
    e.send("stop");
    Search s = e.awaitBest();
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(e.accepts("position startpos moves e2e4 e7e5 " + s.best));

    // After "ponderhit" the clock decides: a short one ends the search alone.
    e.send("position startpos moves e2e4 e7e5 g1f3");
    e.send("go ponder wtime 400 btime 400");
    ASSERT_TRUE(e.pipe->expectLine(kInfoLine, REPLY_MS));
    e.send("ponderhit");
    s = e.awaitBest();
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(e.accepts("position startpos moves e2e4 e7e5 g1f3 " + s.best));

    // A ponder search that has finished its depth waits for the hit.
    e.send("go ponder depth 3");
    ASSERT_TRUE(e.pipe->expectLine("info nodes", REPLY_MS));
    EXPECT_TRUE(e.sync().empty());
    e.send("ponderhit");
    EXPECT_TRUE(e.awaitBest().ok);
}

// A script may send its lines at once. A search that ends by itself runs to
// its end before the next position and go are taken; one that waits for
// "stop" takes them as the end of its turn.
TEST(Uci, LinesSentDuringASearchWaitForItUnlessItWaitsForStop) {
    Uci e;
    e.send("position startpos moves e2e4 e7e5");
    e.send("go depth 6");
    e.send("position startpos");
    e.send("go depth 1");
    const Search first = e.awaitBest();
    ASSERT_TRUE(first.ok);
    ASSERT_FALSE(first.info.empty());
    EXPECT_EQ(first.info.back().depth, 6);
    EXPECT_FALSE(first.info.back().lowerBound) << "the depth-6 iteration was cut short";
    const Search second = e.awaitBest();
    ASSERT_TRUE(second.ok);
    EXPECT_TRUE(e.accepts("position startpos moves " + second.best)) << second.best;

    e.send("go infinite");
    ASSERT_TRUE(e.pipe->expectLine(kInfoLine, REPLY_MS));
    e.send("position startpos moves d2d4");
    e.send("go depth 1");
    EXPECT_TRUE(e.awaitBest().ok);
    const Search after = e.awaitBest();
    ASSERT_TRUE(after.ok);
    EXPECT_TRUE(e.accepts("position startpos moves d2d4 " + after.best)) << after.best;
}

TEST(Uci, QuitOrEndOfInputDuringASearchEndsTheProcess) {
    {
        Uci e;
        e.send("position startpos");
        e.send("go infinite");
        ASSERT_TRUE(e.pipe->expectLine(kInfoLine, REPLY_MS));
        e.send("quit");
        EXPECT_EQ(e.pipe->waitExit(REPLY_MS), 0);
    }
    Uci e;
    e.send("position startpos");
    e.send("go infinite");
    ASSERT_TRUE(e.pipe->expectLine(kInfoLine, REPLY_MS));
    e.pipe->closeStdin();
    EXPECT_EQ(e.pipe->waitExit(REPLY_MS), 0);
}

// A refused line is reported once and leaves the position of the line before:
// the search that follows is the one that position alone gives.
struct BadLineCase {
    const char* name;
    std::string line;
    std::string report;
};

static void PrintTo(const BadLineCase& c, std::ostream* os) { *os << c.name << " (\"" << c.line << "\")"; }

class BadPosition : public ::testing::TestWithParam<BadLineCase> {};

TEST_P(BadPosition, IsReportedAndChangesNothing) {
    const std::string good = "position startpos moves d2d4 d7d5 c2c4";
    Uci reference;
    const Search want = reference.go(good, "go depth 5");

    Uci e;
    EXPECT_TRUE(e.accepts(good));
    EXPECT_EQ(e.sync({GetParam().line}), Lines{GetParam().report});
    e.send("go depth 5");
    const Search got = e.awaitBest();
    ASSERT_EQ(got.info.size(), want.info.size());
    EXPECT_EQ(got.info.back().nodes, want.info.back().nodes);
    EXPECT_EQ(got.best, want.best);
}

const BadLineCase kBadLines[] = {
    {"no_base", "position", "info string position wants startpos or fen; position unchanged"},
    {"malformed_fen", "position fen rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     "info string malformed FEN: rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1; position unchanged"},
    {"empty_fen", "position fen moves e2e4", "info string malformed FEN: ; position unchanged"},
    {"unplayable_fen", "position fen 4k3/8/8/8/8/8/8/4K2r b - - 0 1",
     "info string unplayable FEN: 4k3/8/8/8/8/8/8/4K2r b - - 0 1; position unchanged"},
    {"illegal_first_move", "position startpos moves e2e5",
     "info string illegal move e2e5 (move 1 of the list); position unchanged"},
    {"not_a_move", "position startpos moves e2e4 hello",
     "info string illegal move hello (move 2 of the list); position unchanged"},
    // The first three moves continue the game on the board and are played
    // before the fourth is found illegal: they must go again.
    {"illegal_after_new_moves", "position startpos moves d2d4 d7d5 c2c4 e7e6 b1c3 e8e7 e7e6",
     "info string illegal move e7e6 (move 7 of the list); position unchanged"},
    {"bad_fen_and_moves", "position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 moves e2e4 e8e7 e4e6",
     "info string illegal move e4e6 (move 3 of the list); position unchanged"},
};
INSTANTIATE_TEST_SUITE_P(Cases, BadPosition, ::testing::ValuesIn(kBadLines),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Uci, OverlongLineIsRefusedWholeNotCutIntoCommands) {
    Uci e;
    // A line just past the limit whose tail would be a command of its own.
    std::string l = "position startpos moves";
    while (l.size() < 70000) l += " g1f3 g8f6 f3g1 f6g8";
    l += " isready";
    EXPECT_EQ(e.sync({l}), Lines{"info string line longer than 65534 characters refused"});
    // Just inside the limit it is read.
    std::string fits = "position startpos moves";
    while (fits.size() + 20 < 65534) fits += " g1f3 g8f6 f3g1 f6g8";
    EXPECT_TRUE(e.sync({fits}).empty());
}

// As GUIs do: before every move the whole game so far, one line growing to
// 300 plies (a game between two other engines). Every line is taken, and the
// engine's answer to each is legal there.
TEST(Uci, GrowingGameOfThreeHundredPlies) {
    std::ifstream in(std::string(KELVARIS_TEST_DATA) + "/uci/game300.txt");
    Lines game;
    for (std::string w; in >> w;) game.push_back(w);
    ASSERT_EQ(game.size(), 300u);
    Uci e;
    std::string position = "position startpos moves";
    for (size_t ply = 0; ply <= game.size(); ply++) {
        const Search s = e.go(position, "go depth 2");
        ASSERT_TRUE(s.ok);
        ASSERT_TRUE(s.other.empty()) << "ply " << ply << ": " << s.other.front();
        ASSERT_NE(s.best, "0000") << "ply " << ply;
        ASSERT_TRUE(e.accepts(position + " " + s.best)) << "ply " << ply;
        if (ply < game.size()) position += " " + game[ply];
    }
}

// A game longer than the record (959 plies) is re-based, not refused: it
// stays playable, sent whole or grown through the re-basing.
TEST(Uci, GameLongerThanTheRecordStaysPlayable) {
    Uci e;
    Lines moves;
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 1200; i++) moves.push_back(shuffle[i % 4]);
    const std::string position = "position startpos moves" + joined(moves);
    EXPECT_TRUE(e.accepts(position));
    const Search s = e.go(position, "go depth 4");
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(e.accepts(position + " " + s.best));
    // Grown move by move through the re-basing, as a GUI sends it.
    Uci grown;
    for (size_t n = 940; n <= moves.size(); n += 7) {
        const Lines part(moves.begin(), moves.begin() + static_cast<long>(n));
        ASSERT_TRUE(grown.accepts("position startpos moves" + joined(part))) << n;
    }
}

// The book follows the move list: each line is replayed from the book as
// read at start-up, so taking a line back or changing it works as it should.
TEST(Uci, BookFollowsTheMoveList) {
    const std::string book =
        "[White \"Kelvaris\"]\n[Black \"Someone\"]\n1.e4 e5 2.Nf3 Nc6 *\n"
        "[White \"Someone\"]\n[Black \"Kelvaris\"]\n1.d4 Nf6 2.c4 e6 *\n";
    Uci e(book);
    auto bookMove = [&](const std::string& position) {
        const Search s = e.go(position, "go depth 3");
        EXPECT_TRUE(s.ok);
        const bool fromBook = s.info.empty() && s.other == Lines{"info string book move"};
        return fromBook ? s.best : std::string("searched");
    };
    EXPECT_EQ(bookMove("position startpos"), "e2e4");
    EXPECT_EQ(bookMove("position startpos moves e2e4 e7e5"), "g1f3");
    EXPECT_EQ(bookMove("position startpos moves e2e4 e7e5 g1f3 b8c6"), "searched");
    EXPECT_EQ(bookMove("position startpos moves e2e4 e7e5"), "g1f3");
    EXPECT_EQ(bookMove("position startpos moves e2e4 d7d5"), "searched");
    EXPECT_EQ(bookMove("position startpos moves d2d4"), "g8f6");
    EXPECT_EQ(bookMove("position startpos moves d2d4 g8f6 c2c4"), "e7e6");
    EXPECT_EQ(bookMove("position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), "searched");
    EXPECT_EQ(e.sync({"setoption name OwnBook value false"}), Lines{"info string option OwnBook set to false"});
    EXPECT_EQ(bookMove("position startpos"), "searched");
    EXPECT_EQ(e.sync({"setoption name OwnBook value true", "ucinewgame"}), Lines{"info string option OwnBook set to true"});
    EXPECT_EQ(bookMove("position startpos"), "e2e4");
}
