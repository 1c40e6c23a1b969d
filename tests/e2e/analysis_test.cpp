// What an analysing GUI shows: several lines, the selective depth, the root
// move under way, the table's fill and a line every second; and "movetime"
// used in full.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/frontend_session.h"
#include "e2e/uci_session.h"

using namespace uci_session;

TEST(Analysis, MultiPvGivesOrderedDistinctLinesAtEveryDepth) {
    Uci e;
    EXPECT_EQ(e.sync({"setoption name MultiPV value 3"}), Lines{"info string option MultiPV set to 3"});
    Search s = e.go(std::string("position fen ") + kKiwipete, "go depth 5");
    ASSERT_TRUE(s.ok);
    // The line of the move played comes last, once more.
    ASSERT_GE(s.info.size(), 2u);
    const Info again = s.info.back();
    s.info.pop_back();
    EXPECT_EQ(again.multipv, 1);
    EXPECT_EQ(again.depth, 5);
    EXPECT_EQ(again.pv, s.info[s.info.size() - 3].pv) << "the first line of the last depth";
    for (int depth = 1; depth <= 5; depth++) {
        std::vector<Info> lines;
        for (const Info& i : s.info)
            if (i.depth == depth) lines.push_back(i);
        ASSERT_EQ(lines.size(), 3u) << "depth " << depth;
        std::set<std::string> first;
        for (size_t k = 0; k < lines.size(); k++) {
            EXPECT_EQ(lines[k].multipv, static_cast<int>(k) + 1);
            first.insert(lines[k].pv.front());
            if (k > 0 && lines[k].score.rfind("cp ", 0) == 0 && lines[k - 1].score.rfind("cp ", 0) == 0) {
                EXPECT_LE(std::stoi(lines[k].score.substr(3)), std::stoi(lines[k - 1].score.substr(3)))
                    << "depth " << depth << ": ordered by score";
            }
            EXPECT_TRUE(e.accepts(std::string("position fen ") + kKiwipete + " moves " + lines[k].pv.front()));
        }
        EXPECT_EQ(first.size(), 3u) << "three different first moves";
    }
    for (const Info& i : s.info) {
        if (i.depth == 5 && i.multipv == 1) {
            EXPECT_EQ(s.best, i.pv.front()) << "the move played is the first line's";
        }
    }
    // More lines than moves: one per legal move.
    const Search few = e.go("position fen 7k/8/8/8/8/8/8/K7 w - - 0 1", "go depth 3");
    ASSERT_TRUE(few.ok);
    int atDepth3 = 0;
    for (const Info& i : few.info) atDepth3 += i.depth == 3;
    atDepth3--;  // the line of the move, once more
    EXPECT_EQ(atDepth3, 3) << "the king in the corner has three moves";
    EXPECT_TRUE(few.other.empty()) << few.other.front();
    // A level searches lines of its own, and shows no more than were asked for.
    e.sync({"setoption name Skill Level value 0", "setoption name MultiPV value 16"});
    const Search level = e.go("position fen 7k/8/8/8/8/8/8/K7 w - - 0 1", "go depth 3");
    ASSERT_TRUE(level.ok);
    EXPECT_TRUE(level.other.empty()) << level.other.front();
    for (const Info& i : level.info) EXPECT_LE(i.multipv, 3);
}

// A search that runs for seconds names the root move it is on and sends a
// line at least every second, and every line carries seldepth and hashfull.
TEST(Analysis, LongSearchesKeepTheGuiInformed) {
    Uci e;
    e.send("position startpos");
    e.send("go infinite");
    auto cur = e.pipe->expectLine(std::regex("^info depth [0-9]+ currmove [a-h][1-8][a-h][1-8] currmovenumber [0-9]+$"),
                                  REPLY_MS);
    EXPECT_TRUE(cur) << cur.describe();
    const std::regex progress("^info depth [0-9]+ seldepth [0-9]+ nodes [0-9]+ nps [0-9]+ hashfull ([0-9]+) time [0-9]+$");
    auto tick = e.pipe->expectLine(progress, REPLY_MS);
    EXPECT_TRUE(tick) << tick.describe();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(tick.line, m, progress));
    EXPECT_LE(std::stoi(m[1]), 1000);
    e.send("stop");
    const Search s = e.awaitBest();
    EXPECT_TRUE(s.ok);
}

// "go movetime N" thinks N milliseconds less the overhead, even when that
// ends an iteration halfway (the other budgets stop starting iterations
// after half their time). The start position cannot be searched out.
TEST(Analysis, MovetimeIsUsedInFull) {
    Uci e;
    e.sync({"setoption name Move Overhead value 50"});
    e.send("position startpos");
    e.send("go movetime 1000");
    const Search s = e.awaitBest();
    ASSERT_TRUE(s.ok);
    EXPECT_GE(s.totalTime, 950u) << "stopped before its time was used";
}

// A level plays legal moves from a small search, and analysis ignores it.
TEST(Analysis, LevelsLimitTheSearchAndAnalysisIgnoresThem) {
    Uci e;
    for (const Lines& level :
         {Lines{"setoption name Skill Level value 0"}, Lines{"setoption name Skill Level value 12"},
          Lines{"setoption name Skill Level value 20", "setoption name UCI_LimitStrength value true",
                "setoption name UCI_Elo value 1000"}}) {
        EXPECT_EQ(e.sync(level).size(), level.size()) << level.back() << ": one confirmation each";
        std::string moves;
        for (int ply = 0; ply < 6; ply++) {
            const Search s = e.go("position startpos moves" + moves, "go wtime 60000 btime 60000");
            ASSERT_TRUE(s.ok) << level.back();
            EXPECT_LT(s.total, 1000000u) << "a weak level searches little";
            moves += " " + s.best;
            ASSERT_TRUE(e.accepts("position startpos moves" + moves)) << moves;
        }
    }
    // In analysis the engine shows its own judgement at full depth.
    EXPECT_EQ(e.sync({"setoption name UCI_AnalyseMode value true"}), Lines{"info string option UCI_AnalyseMode set to true"});
    const Search s = e.go("position startpos", "go depth 6");
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.info.back().depth, 6);
    EXPECT_GT(s.total, 2000u) << "not the level's node limit";
}

// A level searches as it was measured, on the main thread alone: with four
// threads it reaches the same depths with the same nodes as with one.
TEST(Analysis, ALevelSearchesAlikeWithAnyNumberOfThreads) {
    auto depths = [](const std::string& threads) {
        Uci e;
        e.sync({"setoption name Skill Level value 0", "setoption name Threads value " + threads});
        const Search s = e.go("position startpos moves e2e4 e7e5", "go wtime 60000 btime 60000");
        EXPECT_TRUE(s.ok);
        std::vector<std::string> seen;
        // The iterations; a last line of the same depth shows the line the
        // level chose, which is drawn at random.
        for (size_t k = 0; k < s.info.size(); k++)
            if (k + 1 < s.info.size() || k == 0 || s.info[k].depth != s.info[k - 1].depth)
                seen.push_back(std::to_string(s.info[k].depth) + ":" + std::to_string(s.info[k].nodes));
        seen.push_back("total " + std::to_string(s.total));
        return seen;
    };
    const auto one = depths("1");
    ASSERT_GE(one.size(), 5u) << "a level still looks a few plies ahead";
    EXPECT_EQ(depths("4"), one);
}

// xboard mode takes its level from the command line.
TEST(Analysis, XboardTakesItsLevelFromTheCommandLine) {
    kelvaris_test::Session weak({"-skill", "2"});
    weak.exchange({"xboard", "new", "level 0 5 0", "time 30000", "post"});
    weak.pipe.send("e2e4");
    auto report = weak.pipe.expectLine("kibitz ", REPLY_MS);
    ASSERT_TRUE(report) << report.describe();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(report.line, m, std::regex("Nodes: ([0-9]+) QNodes: ([0-9]+)")));
    EXPECT_LT(std::stoull(m[1]) + std::stoull(m[2]), 40000u) << "a weak level's search is small";
    EXPECT_EQ(weak.stderrSoFar(), Lines{});
}

namespace {

// The last info line before the bestmove is the line of the move played,
// and the ponder move is that line's second move (none when it has one).
void expectTheLineOfTheMove(const Search& s, const std::string& what) {
    ASSERT_TRUE(s.ok) << what;
    ASSERT_FALSE(s.info.empty()) << what;
    const Info& last = s.info.back();
    EXPECT_EQ(last.pv.front(), s.best) << what;
    EXPECT_EQ(s.ponder, last.pv.size() > 1 ? last.pv[1] : "") << what;
}

}  // namespace

TEST(Analysis, TheLastLineIsTheLineOfTheMovePlayed) {
    Uci e;
    // Node limits that end the search at every point of its iterations,
    // among them inside the first root move of one.
    for (int nodes = 2000; nodes < 60000; nodes += 1500) {
        const Search s = e.go("position startpos moves e2e4 e7e5", "go nodes " + std::to_string(nodes));
        expectTheLineOfTheMove(s, "go nodes " + std::to_string(nodes));
    }
    // A level and variety choose among lines that are not the best.
    struct Choice {
        Lines options;
        std::string go;
    };
    for (const Choice& choice : {Choice{{"setoption name Skill Level value 0"}, "go wtime 60000 btime 60000"},
                                 Choice{{"setoption name Skill Level value 20", "setoption name Variety value 100"},
                                        "go depth 6"}}) {
        e.sync(choice.options);
        std::string moves;
        for (int ply = 0; ply < 8; ply++) {
            const Search s = e.go("position startpos moves" + moves, choice.go);
            expectTheLineOfTheMove(s, choice.options.back() + " at ply " + std::to_string(ply));
            // What the GUI asked for: one line a depth, not the level's hidden
            // ones (the last depth may show the line chosen once more).
            std::map<int, int> perDepth;
            for (const Info& i : s.info) {
                EXPECT_EQ(i.multipv, 1);
                perDepth[i.depth]++;
            }
            for (const auto& d : perDepth) EXPECT_LE(d.second, d.first == s.info.back().depth ? 2 : 1) << "depth " << d.first;
            EXPECT_TRUE(s.other.empty()) << s.other.front();
            moves += " " + s.best;
        }
    }
}

// In xboard mode too the last thinking line before the move is its line, and
// the reply the engine expects (what it would ponder on) is that line's.
TEST(Analysis, XboardsLastThinkingLineIsTheLineOfTheMove) {
    kelvaris_test::Session weak({"-skill", "0"});
    weak.exchange({"xboard", "new", "level 0 5 0", "post", "force"});
    const std::regex thinking("^ *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+  ([a-h][1-8][a-h][1-8][qrbn]?)");
    for (int move = 0; move < 8; move++) {
        weak.pipe.send("time 30000");
        weak.pipe.send("go");
        auto played = weak.pipe.expectLine(std::regex("^move "), REPLY_MS);
        ASSERT_TRUE(played) << played.describe();
        std::string first, second;
        for (const auto& l : played.skipped) {
            std::smatch m;
            if (!std::regex_search(l, m, thinking)) continue;
            first = m[1];
            std::istringstream words(l.substr(static_cast<size_t>(m.position(1) + m.length(1))));
            second.clear();
            words >> second;
        }
        EXPECT_EQ("move " + first, played.line) << weak.pipe.transcript();
        // After the move's report.
        const Lines hint = weak.exchange({"hint", "force"});
        if (!second.empty()) {
            ASSERT_FALSE(hint.empty());
            EXPECT_EQ(hint.back(), "Hint: " + second) << weak.pipe.transcript();
        }
    }
}
