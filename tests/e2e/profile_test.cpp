// The Search setting as either protocol takes it: the UCI option and the
// xboard command line choose the search, and a name that is neither is
// refused without changing it.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "e2e/frontend_session.h"
#include "e2e/uci_session.h"

using namespace uci_session;

namespace {

const char* const kMiddlegame = "position fen r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8";

// The nodes of a search to depth 7 in a fresh UCI engine after the lines.
unsigned long long uciNodes(const Lines& setup) {
    Uci e;
    EXPECT_EQ(e.sync(setup).size(), setup.size()) << "one confirmation each";
    const Search s = e.go(kMiddlegame, "go depth 7");
    EXPECT_TRUE(s.ok);
    EXPECT_TRUE(e.accepts(std::string(kMiddlegame) + " moves " + s.best)) << s.best;
    return s.total;
}

// The nodes of an xboard search to depth 7 with the command-line words.
unsigned long long xboardNodes(const std::vector<std::string>& args) {
    kelvaris_test::Session s(args);
    s.exchange({"xboard", "new", "sd 7", "post", "setboard r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8"});
    s.pipe.send("go");
    auto report = s.pipe.expectLine("kibitz ", kelvaris_test::REPLY_MS);
    EXPECT_TRUE(report) << report.describe();
    std::smatch m;
    if (!std::regex_search(report.line, m, std::regex("Nodes: ([0-9]+) QNodes: ([0-9]+)"))) return 0;
    EXPECT_EQ(s.stderrSoFar(), Lines{});
    return std::stoull(m[1]) + std::stoull(m[2]);
}

}  // namespace

TEST(Profile, UciOptionRefusesOtherNamesAndKeepsItsSetting) {
    Uci e;
    EXPECT_EQ(e.sync({"setoption name Search value extended", "setoption name Search value fastest",
                      "setoption name search value CLASSIC"}),
              (Lines{"info string option Search set to extended", "info string option Search wants classic or extended",
                     "info string option Search set to classic"}));
    EXPECT_TRUE(e.go("position startpos", "go depth 4").ok);
}

TEST(Profile, XboardCommandLineRefusesOtherNames) {
    kelvaris_test::Session s({"-search", "fastest", "-threads", "1"});
    s.exchange({"xboard"});
    EXPECT_EQ(s.stderrSoFar(), Lines{"kelvaris: -search fastest is neither classic nor extended; classic is used"});
}

TEST(Profile, BothProtocolsSearchAlikeWithEitherProfile) {
    // The default is the classic search; the same search, the same count.
    const unsigned long long classic = uciNodes({});
    EXPECT_EQ(uciNodes({"setoption name Search value classic"}), classic);
    EXPECT_EQ(xboardNodes({}), classic);
    EXPECT_EQ(xboardNodes({"-search", "classic"}), classic);
    const unsigned long long extended = uciNodes({"setoption name Search value extended"});
    EXPECT_EQ(xboardNodes({"-search", "extended"}), extended);
    // The extended search reduces and prunes: its tree is another one.
    EXPECT_NE(extended, classic);
}

// Every way of asking for a search works with the extended search too.
TEST(Profile, ExtendedSearchServesEveryKindOfGo) {
    const std::string mateInTwo = "position fen r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1";
    const std::string kiwipete = std::string("position fen ") + kKiwipete;
    const struct Case {
        const char* what;
        Lines setup;
        std::string position, go;
        int depth;                     // the deepest iteration shown, 0: any
        unsigned long long maxNodes;   // 0: any
        unsigned long long minTime;    // ms the search must take at least
        int lines;                     // lines at the deepest iteration
        const char* best;              // the move it must play, or null
    } cases[] = {
        {"depth", {}, kiwipete, "go depth 9", 9, 0, 0, 1, nullptr},
        {"nodes", {}, kiwipete, "go nodes 30000", 0, 32000, 0, 1, nullptr},
        {"mate", {}, mateInTwo, "go mate 2", 0, 0, 0, 1, "d5f6"},
        {"movetime", {}, kiwipete, "go movetime 400", 0, 0, 350, 1, nullptr},
        {"a clock", {}, "position startpos moves e2e4", "go wtime 3000 btime 3000 winc 30 binc 30", 0, 0, 0, 1, nullptr},
        {"several lines", {"setoption name MultiPV value 3"}, kiwipete, "go depth 7", 7, 0, 0, 3, nullptr},
        {"threads", {"setoption name Threads value 3"}, kiwipete, "go depth 9", 9, 0, 0, 1, nullptr},
        {"a level", {"setoption name Skill Level value 4"}, "position startpos", "go wtime 60000 btime 60000", 0,
         60000, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        Uci e;
        Lines setup = c.setup;
        setup.insert(setup.begin(), "setoption name Search value extended");
        for (const std::string& l : e.sync(setup))
            EXPECT_TRUE(l.rfind("info string option ", 0) == 0 && l.find(" set to ") != std::string::npos)
                << c.what << ": " << l;
        const Search s = e.go(c.position, c.go);
        ASSERT_TRUE(s.ok) << c.what;
        ASSERT_FALSE(s.info.empty()) << c.what;
        EXPECT_TRUE(e.accepts(c.position + (c.position.find(" moves ") == std::string::npos ? " moves " : " ") + s.best))
            << c.what << ": " << s.best;
        int deepest = 0;
        for (const Info& i : s.info) deepest = i.depth > deepest ? i.depth : deepest;
        if (c.depth) {
            EXPECT_EQ(deepest, c.depth) << c.what;
        }
        if (c.maxNodes) {
            EXPECT_LE(s.total, c.maxNodes) << c.what;
        }
        EXPECT_GE(s.totalTime, c.minTime) << c.what;
        if (c.lines) {
            // The lines of the deepest iteration that was not cut short.
            int complete = 0;
            for (const Info& i : s.info)
                if (!i.lowerBound && i.depth > complete) complete = i.depth;
            std::set<int> lines;
            for (const Info& i : s.info)
                if (i.depth == complete && !i.lowerBound) lines.insert(i.multipv);
            EXPECT_EQ(lines.size(), static_cast<size_t>(c.lines)) << c.what;
        }
        if (c.best) {
            EXPECT_EQ(s.best, c.best) << c.what;
        }
    }
}

TEST(Profile, ExtendedPonderSearchBecomesTheRealOneOnPonderhit) {
    Uci e;
    EXPECT_EQ(e.sync({"setoption name Search value extended", "setoption name Ponder value true"}).size(), 2u)
        << "each setting confirmed";
    e.send("position startpos moves e2e4 e7e5 g1f3");
    e.send("go ponder wtime 500 btime 500");
    ASSERT_TRUE(e.pipe->expectLine(kInfoLine, REPLY_MS));
    EXPECT_FALSE(hasBestmove(e.sync())) << "a ponder search waits for the hit";
    e.send("ponderhit");
    const Search s = e.awaitBest();
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(e.accepts("position startpos moves e2e4 e7e5 g1f3 " + s.best));
}
