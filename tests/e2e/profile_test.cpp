// The Search setting as either protocol takes it: the UCI option and the
// xboard command line choose the search, and a name that is neither is
// refused without changing it.
#include <gtest/gtest.h>

#include <regex>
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
    EXPECT_EQ(s.stderrSoFar(), Lines{"-search wants classic or extended: fastest"});
}

TEST(Profile, BothProtocolsSearchAlikeWithEitherProfile) {
    // The default is the classic search; the same search, the same count.
    const unsigned long long classic = uciNodes({});
    EXPECT_EQ(uciNodes({"setoption name Search value classic"}), classic);
    EXPECT_EQ(xboardNodes({}), classic);
    EXPECT_EQ(xboardNodes({"-search", "classic"}), classic);
    const unsigned long long extended = uciNodes({"setoption name Search value extended"});
    EXPECT_EQ(xboardNodes({"-search", "extended"}), extended);
}
