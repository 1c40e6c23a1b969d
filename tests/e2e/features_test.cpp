// xboard with the whole protocol 2 feature set (-features full): the
// announcement with the settings in force, ping in order, the settings set
// through "option", and analysis mode as xboard drives it.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/frontend_session.h"

using kelvaris_test::REPLY_MS;
using kelvaris_test::Session;
using Lines = std::vector<std::string>;

namespace {

const std::regex THINKING(R"(^ *(\d+) +(-?\d+) +\d+ +\d+  (\S.*)$)");
const char* const MATE_IN_ONE = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";  // Ra8 mates

// The next thinking line; its depth and principal variation.
struct Thought {
    int depth = 0;
    int score = 0;
    std::string pv;
};
Thought nextThought(Session& s) {
    auto r = s.pipe.expectLine(THINKING, REPLY_MS);
    EXPECT_TRUE(r) << r.describe();
    Thought t;
    std::smatch m;
    if (r && std::regex_match(r.line, m, THINKING)) {
        t.depth = std::stoi(m[1]);
        t.score = std::stoi(m[2]);
        t.pv = m[3];
    }
    return t;
}

// A thinking line of at least depth, skipping shallower ones.
Thought thoughtAtDepth(Session& s, int depth) {
    for (;;) {
        const Thought t = nextThought(s);
        if (t.depth == 0 || t.depth >= depth) return t;
    }
}

// The first line of at least depth of the search that starts next: the
// lines of the one it replaces may still come before its depth 1.
Thought newSearchAtDepth(Session& s, int depth) {
    for (;;) {
        const Thought t = nextThought(s);
        if (t.depth <= 1) break;
    }
    return thoughtAtDepth(s, depth);
}

bool contains(const Lines& lines, const std::string& line) {
    for (const auto& l : lines)
        if (l == line) return true;
    return false;
}

TEST(Features, FullSetAnswersProtoverWithTheSettingsInForce) {
    Session s({"-features", "full", "-skill", "7", "-search", "extended", "-book", "games.pgn"});
    // "xboard" is a mode switch only; the features answer "protover".
    const Lines f = s.exchange({"xboard", "protover 2"});
    ASSERT_GE(f.size(), 3u);
    EXPECT_EQ(f.front(), "feature done=0");
    EXPECT_EQ(f.back(), "feature done=1");
    const std::string& main = f[1];
    for (const char* feature : {"ping=1", "setboard=1", "analyze=1", "smp=1", "memory=1", "colors=0",
                                "variants=\"normal,fischerandom\"", "myname=\"Kelvaris "})
        EXPECT_NE(main.find(feature), std::string::npos) << feature << " in " << main;
    EXPECT_TRUE(contains(f, "feature option=\"Skill Level -spin 7 0 20\""));
    EXPECT_TRUE(contains(f, "feature option=\"Search -combo classic /// *extended\""));
    EXPECT_TRUE(contains(f, "feature option=\"Book File -file games.pgn\""));
    EXPECT_TRUE(contains(f, "feature option=\"MultiPV -spin 1 1 16\""));
    EXPECT_TRUE(contains(f, "feature option=\"Clear Hash -button\""));
    // The replies xboard gives to features are taken without a word.
    EXPECT_EQ(s.exchange({"accepted ping", "rejected usermove"}), Lines{});
    EXPECT_EQ(s.stderrSoFar(), Lines{});
}

TEST(Features, OptionsTakeEffectAndRefuseWhatTheyCannotTake) {
    Session s({"-features", "full"});
    EXPECT_EQ(s.exchange({"option Skill Level=3", "option Search=Extended", "option MultiPV=99", "option Limit Strength=1",
                          "option Elo=100", "option Clear Hash"}),
              Lines{});
    const Lines f = s.ask("protover 2");
    EXPECT_TRUE(contains(f, "feature option=\"Skill Level -spin 3 0 20\""));
    EXPECT_TRUE(contains(f, "feature option=\"Search -combo classic /// *extended\""));
    EXPECT_TRUE(contains(f, "feature option=\"MultiPV -spin 16 1 16\"")) << "brought into its range";
    EXPECT_TRUE(contains(f, "feature option=\"Limit Strength -check 1\""));
    EXPECT_TRUE(contains(f, "feature option=\"Elo -spin 1420 1420 2240\""));
    EXPECT_EQ(s.exchange({"option Contempt=5", "option Skill Level=lots", "option Search=fastest"}),
              (Lines{"Error (no such option): Contempt=5", "Error (the option wants a number): Skill Level=lots",
                     "Error (no such choice): Search=fastest"}));
    // The default set has no such commands: they are read as moves.
    Session plain;
    EXPECT_EQ(plain.ask("ping 3"), (Lines{"UNKNOWN COMMAND: ping 3", ""}));
}

// "ping N" is answered after everything sent before it: a move the engine
// was thinking about comes first.
TEST(Features, PongComesAfterTheLinesBeforeIt) {
    Session s({"-features", "full"});
    s.exchange({"xboard", "protover 2", "new", "sd 4", "nopost"});
    s.pipe.send("e2e4");
    s.pipe.send("ping 17");
    auto move = s.pipe.expectLine("move ", REPLY_MS);
    ASSERT_TRUE(move) << move.describe();
    auto pong = s.pipe.expectLine("pong", REPLY_MS);
    ASSERT_TRUE(pong) << pong.describe();
    EXPECT_EQ(pong.line, "pong 17");
    EXPECT_EQ(s.ask("ping 18"), Lines{"pong 18"});
}

// Analysis as xboard drives it: "analyze", then moves, "undo", "setboard",
// "new" and "." while the engine thinks, and "exit"; the engine never moves.
TEST(Features, AnalysisFollowsTheBoard) {
    Session s({"-features", "full"});
    s.exchange({"xboard", "protover 2", "new", "post", "analyze"});
    Thought t = thoughtAtDepth(s, 3);
    EXPECT_TRUE(std::regex_search(t.pv, std::regex("^[a-h][1-2][a-h][3-4] "))) << "a white move first: " << t.pv;
    // "." asks for the status and leaves the search running.
    s.pipe.send(".");
    auto stat = s.pipe.expectLine(std::regex(R"(^stat01: \d+ \d+ \d+ \d+ 20 ([a-h][1-8][a-h][1-8])?$)"), REPLY_MS);
    EXPECT_TRUE(stat) << stat.describe();
    EXPECT_GT(nextThought(s).depth, t.depth) << "the same search goes on";

    s.pipe.send("e2e4");
    t = newSearchAtDepth(s, 2);
    EXPECT_TRUE(std::regex_search(t.pv, std::regex("^[a-h][7-8][a-h][5-6] "))) << "black to move: " << t.pv;
    s.pipe.send("undo");
    t = newSearchAtDepth(s, 2);
    EXPECT_TRUE(std::regex_search(t.pv, std::regex("^[a-h][1-2][a-h][3-4] "))) << "white again: " << t.pv;

    s.pipe.send(std::string("setboard ") + MATE_IN_ONE);
    t = newSearchAtDepth(s, 2);
    EXPECT_EQ(t.pv.rfind("a1a8", 0), 0u) << t.pv;
    EXPECT_GT(t.score, 30000) << "a mate";
    // The mating move is analysed, not claimed: xboard keeps the game.
    const Lines afterMate = s.exchange({"a1a8"});
    for (const auto& l : afterMate) EXPECT_EQ(l.find("mates"), std::string::npos) << l;

    s.pipe.send("new");
    t = newSearchAtDepth(s, 2);
    EXPECT_TRUE(std::regex_search(t.pv, std::regex("^[a-h][1-2][a-h][3-4] "))) << t.pv;
    // After "exit" nothing is searched, and the engine plays neither side.
    s.pipe.send("exit");
    const Lines after = s.exchange({"force", "e2e4"});
    for (const auto& l : after) EXPECT_EQ(l.rfind("move ", 0), std::string::npos) << l;
    const Lines quiet = s.exchange({});
    EXPECT_EQ(quiet, Lines{}) << "no thinking after exit";
}

// With MultiPV the analysis shows that many lines per depth, each from a
// different first move.
TEST(Features, AnalysisShowsTheLinesAsked) {
    Session s({"-features", "full"});
    s.exchange({"xboard", "protover 2", "new", "option MultiPV=3", "analyze"});
    int atDepth4 = 0;
    std::vector<std::string> firsts;
    for (;;) {
        const Thought t = nextThought(s);
        if (t.depth == 0 || t.depth > 4) break;
        if (t.depth == 4) {
            atDepth4++;
            firsts.push_back(t.pv.substr(0, 4));
        }
    }
    EXPECT_EQ(atDepth4, 3);
    ASSERT_EQ(firsts.size(), 3u);
    EXPECT_NE(firsts[0], firsts[1]);
    EXPECT_NE(firsts[1], firsts[2]);
    EXPECT_NE(firsts[0], firsts[2]);
    s.pipe.send("exit");
}

}  // namespace
