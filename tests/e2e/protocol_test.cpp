// The xboard conversation over real pipes: announcements, silent commands,
// command prefixes, numbers, unknown lines, illegal moves, set-up refusals,
// the command line, overlong lines and the end of input.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/frontend_session.h"

using kelvaris_test::perftLines;
using kelvaris_test::REPLY_MS;
using kelvaris_test::Session;
using Lines = std::vector<std::string>;

namespace {

const char* const FEATURES = "feature setboard=1 myname=\"Kelvaris 5.3.2 QZ\" colors=0 analyze=0 done=1";
const Lines START_PERFT = perftLines({20, 400, 8902});
const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const Lines KIWIPETE_PERFT = perftLines({48, 2039});
const char* const ROOK_ENDING = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
const Lines ROOK_ENDING_PERFT = perftLines({14, 191, 2812, 43238});

// A thinking line: depth, score, centiseconds, nodes, two blanks, the PV.
const std::regex THINKING(R"(^ *\d+ +-?\d+ +\d+ +\d+  \S)");

// The thinking lines printed before the engine's "move" line; fails when no
// move comes.
int thinkingLinesBeforeMove(Session& s) {
    int n = 0;
    for (;;) {
        std::string line;
        if (!s.pipe.readLine(REPLY_MS, line)) {
            ADD_FAILURE() << "the engine did not move\n" << s.pipe.transcript();
            return -1;
        }
        if (line.rfind("move ", 0) == 0) return n;
        if (std::regex_search(line, THINKING)) n++;
    }
}

TEST(Protocol, FeatureLineIsTheFirstOutput) {
    Session s;
    ASSERT_TRUE(s.pipe.started()) << s.pipe.error();
    // Nothing may come before the reply to the first command.
    s.pipe.send("xboard");
    EXPECT_EQ(s.pipe.readLine(REPLY_MS).value_or("<none>"), FEATURES) << s.pipe.transcript();
    EXPECT_EQ(s.exchange(Lines{}), Lines{});
    // Features answer "xboard" only, not "protover".
    EXPECT_EQ(s.exchange({"protover 2", "xboard"}), Lines{FEATURES});
    EXPECT_EQ(s.stderrSoFar(), Lines{});
}

TEST(Protocol, SilentCommandsPrintNothing) {
    Session s;
    const Lines silent = {
        "force",  // first, so that nothing after it can make the engine think
        "protover 2", "accepted setboard", "computer", "name Someone", "rating 2000 2100", "random", "bk", "hint",
        "draw", "result 1-0 {White mates}", "otim 100", "easy", "hard", "post", "nopost", "time 100",
        "level 40 5 0", "level 40 0:30 0", "levelx 1 2 3", "st 5", "stop", "sd 4", "sd", "st", "time", "?",
        "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "easy", "force",
    };
    for (const std::string& line : silent) EXPECT_EQ(s.ask(line), Lines{}) << line;
    EXPECT_EQ(s.stderrSoFar(), Lines{});
    // The accepted set-up took effect: black is to move.
    EXPECT_EQ(s.exchange({"sd 1", "perft"}), perftLines({20}));
    EXPECT_EQ(s.ask("e7e5"), Lines{});
    EXPECT_EQ(s.stderrSoFar(), Lines{});
}

TEST(Protocol, LinesThatAreNeitherCommandNorMoveAreUnknown) {
    Session s;
    // The report carries the line with its newline, hence the empty line.
    for (const char* line : {"ping 1", "??", "? ", "hello", "white", "black", "usermove e2e4", " xboard", "Xboard",
                             "QUIT", "analyze", "0-0"}) {
        EXPECT_EQ(s.ask(line), (Lines{std::string("UNKNOWN COMMAND: ") + line, ""})) << line;
    }
    EXPECT_EQ(s.stderrSoFar(), Lines{});
}

TEST(Protocol, IllegalMovesAreReportedOnStdoutAsSent) {
    Session s;
    s.ask("force");
    const struct {
        const char* setup;  // a setboard first, or nullptr
        const char* move;
    } cases[] = {
        // Castling texts are quoted as sent, not as the king moves they are read as.
        {nullptr, "O-O"},
        {nullptr, "O-O-O"},
        {nullptr, "e2e5"},
        {nullptr, "e7e5"},  // black's move, white to move
        {nullptr, "Nf6"},
        {"setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "d2d4"},
        {nullptr, "O-O"},
    };
    for (const auto& c : cases) {
        if (c.setup) {
            ASSERT_EQ(s.ask(c.setup), Lines{});
        }
        EXPECT_EQ(s.ask(c.move), Lines{std::string("Illegal move: ") + c.move}) << c.move;
    }
    EXPECT_EQ(s.stderrSoFar(), Lines{});
    // Nothing was played: black is still to move after 1.e4.
    EXPECT_EQ(s.ask("d7d5"), Lines{});
    EXPECT_EQ(s.exchange({"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "sd 3", "perft"}),
              START_PERFT);
}

TEST(Protocol, NumbersAreReadAtTheirPlaceAndBadOnesChangeNothing) {
    // "perft" runs depths 1 to the limit, so its lines show the limit.
    struct Case {
        Lines settings;
        size_t depths;
    };
    const Case cases[] = {
        {{"sd 3"}, 3},
        {{"sd 3", "sd abc"}, 3},
        {{"sd 3", "sd"}, 3},
        {{"sd 3", "sd4"}, 3},   // the number must follow the word and one separator
        {{"sd 3", "sdx 2"}, 2},  // ... whatever that separator is
        {{"sd 3", "sd  2"}, 2},
        {{"sd 3", "sd 0"}, 0},
        {{"sd 3", "sd -2"}, 0},
        {{"sd 3", "stop"}, 3},
    };
    Session s;
    s.ask("force");
    for (const Case& c : cases) {
        s.exchange(c.settings);
        const Lines out = s.ask("perft");
        EXPECT_EQ(out, Lines(START_PERFT.begin(), START_PERFT.begin() + c.depths)) << c.settings.back();
    }
}

TEST(Protocol, DepthLimitOfTheSearch) {
    Session s;
    // "stop" is "st" without a number and must not disturb the limit.
    s.exchange({"sd 2", "stop", "post", "force"});
    s.pipe.send("go");
    EXPECT_EQ(thinkingLinesBeforeMove(s), 2);
    // "gopher" is "go", and "nopost" silences the thinking and report lines.
    s.exchange({"force", "nopost"});
    s.pipe.send("gopher");
    auto reply = s.pipe.expectLine(std::regex("^move [a-h][1-8][a-h][1-8]$"), REPLY_MS);
    ASSERT_TRUE(reply) << reply.describe();
    EXPECT_EQ(reply.skipped, Lines{});
    EXPECT_EQ(s.exchange(Lines{}), Lines{});
}

TEST(Protocol, NewgameIsNewAndStartsAGameAsBlack) {
    Session s;
    s.exchange({"force", "e2e4", "e7e5", "g1f3"});
    // After "newgame" the start position is back (e2e4 is legal again) and
    // the engine plays black; "new" also sets the depth limit back to 32.
    s.exchange({"newgame", "sd 2", "nopost"});
    s.pipe.send("e2e4");
    auto reply = s.pipe.expectLine(std::regex("^move [a-h][1-8][a-h][1-8]$"), REPLY_MS);
    ASSERT_TRUE(reply) << reply.describe() << s.pipe.transcript();
    EXPECT_EQ(s.stderrSoFar(), Lines{});
}

TEST(Protocol, RefusedSetUpKeepsThePosition) {
    Session s;
    ASSERT_EQ(s.exchange({"force", "sd 2", std::string("setboard ") + KIWIPETE, "perft"}), KIWIPETE_PERFT);
    const char* const refused[] = {
        "8/8/8/8/8/8/8/8 w - - 0 1",                                   // no kings
        "4k3/8/8/8/8/8/8/8 w - - 0 1",                                 // no white king
        "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",                              // two white kings
        "4k3/8/8/8/8/8/8/p3K3 b - - 0 1",                              // pawn on the first rank
        "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",                              // pawn on the eighth rank
        "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",                             // black in check, white to move
        "4k3/8/8/P7/8/8/PPPPPPPP/4K3 w - - 0 1",                       // nine pawns
        "4k3/8/8/8/8/8/PPPPPPPP/QQ2K3 w - - 0 1",                      // a second queen without a promotion
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1",  // nine ranks
        "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",   // nine files
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNZ w KQkq - 0 1",    // no such piece
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",                 // no side to move
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Zz - 0 1",      // no such castling rights
        "",
    };
    for (const char* fen : refused) {
        EXPECT_EQ(s.ask(std::string("setboard ") + fen), Lines{"tellusererror Illegal position"}) << fen;
        EXPECT_EQ(s.ask("perft"), KIWIPETE_PERFT) << "after refusing " << fen;
    }
    EXPECT_EQ(s.ask("setboard"), Lines{"tellusererror Illegal position"});
    EXPECT_EQ(s.ask("perft"), KIWIPETE_PERFT);
    EXPECT_EQ(s.stderrSoFar(), Lines{});
}

TEST(Protocol, RangeErrorsAndTakeBackErrorsAreReported) {
    Session s;
    s.ask("force");
    const struct {
        Lines sent;
        Lines printed;
    } cases[] = {
        {{"undo"}, {"Error (no move to undo): undo"}},
        {{"remove"}, {"Error (no move to undo): remove"}},
        {{"sd 64", "perft"}, {"Error (depth out of range): perft"}},
        {{"sd 64", "divide"}, {"Error (depth out of range): divide"}},
        {{"sd 0", "divide"}, {"Error (depth out of range): divide"}},
        {{"sd 0", "perft"}, {}},
        {{"sd 63", "sd 1", "perft"}, {"Depth: 1 Nodes: 20"}},
        // Numbers past the range of int are clamped, not wrapped to 2 or 1.
        {{"sd 4294967298", "perft"}, {"Error (depth out of range): perft"}},
        {{"sd -4294967295", "perft"}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(s.exchange(c.sent), c.printed) << c.sent.back();
    // Depth 1 divide lists every move with a count of one, in generation order.
    const Lines divide = s.exchange({"sd 1", "divide"});
    const Lines expected = {"a2a3 1", "a2a4 1", "b2b3 1", "b2b4 1", "c2c3 1", "c2c4 1", "d2d3 1",
                            "d2d4 1", "e2e3 1", "e2e4 1", "f2f3 1", "f2f4 1", "g2g3 1", "g2g4 1",
                            "h2h3 1", "h2h4 1", "b1a3 1", "b1c3 1", "g1f3 1", "g1h3 1"};
    EXPECT_EQ(divide, expected);
}

TEST(Protocol, CommandLineDepthAndPosition) {
    {
        // "-sd 6": the engine plays black to depth 6 with no clock limit, in
        // every game: "new" keeps the depth, even after an "sd".
        Session s({"-sd", "6"});
        s.pipe.send("e2e4");
        EXPECT_EQ(thinkingLinesBeforeMove(s), 6);
        for (const Lines& before : {Lines{"new"}, Lines{"sd 2", "new"}}) {
            s.exchange(before);
            s.pipe.send("d2d4");
            EXPECT_EQ(thinkingLinesBeforeMove(s), 6) << before.front();
        }
    }
    {
        // With a position the engine starts there in force mode.
        Session s({"-sd", "4", ROOK_ENDING});
        EXPECT_EQ(s.ask("perft"), ROOK_ENDING_PERFT);
        EXPECT_EQ(s.ask("e2e4"), Lines{}) << "force mode: no reply to a move";
        EXPECT_EQ(s.stderrSoFar(), Lines{});
        s.pipe.send("go");
        EXPECT_EQ(thinkingLinesBeforeMove(s), 4);
    }
    {
        // Only the first three characters of the first argument count.
        Session s({"-sdx", "2", ROOK_ENDING});
        EXPECT_EQ(s.ask("perft"), Lines(ROOK_ENDING_PERFT.begin(), ROOK_ENDING_PERFT.begin() + 2));
    }
    {
        // Any other first argument is ignored: black, depth 32, start position.
        Session s({"-depth", "2", ROOK_ENDING});
        EXPECT_EQ(s.exchange({"force", "sd 2", "perft"}), perftLines({20, 400}));
    }
}

// Every clock, level and depth value a line can carry gives a budget the
// engine can search under: negative, zero, huge, past the range of int or not
// a number at all. (The sanitizer build stops the engine on any overflow.)
TEST(Protocol, ExtremeClockAndLevelValuesStillGiveAMove) {
    const Lines cases[] = {
        {"level 2147483647 5 0"},
        {"level 99999999999 99999999999 99999999999", "time 99999999999", "otim 99999999999"},
        {"level -2147483649 -5 -99999999999", "time -99999999999"},
        {"level 40 0:30 0", "time 0", "otim -1"},
        {"st 99999999999"},
        {"st -99999999999", "time 2147483647"},
        {"level x y z", "time abc", "st none", "sd deep"},
        {"sd 99999999999", "st 1"},
        {"sd -99999999999"},
    };
    Session s;
    for (const Lines& c : cases) {
        // A depth limit keeps the searches with days of budget short.
        s.exchange({"new", "force", "nopost", "sd 3", "st 0", "time 30000", "level 0 5 0"});
        s.exchange(c);
        s.pipe.send("go");
        auto reply = s.pipe.expectLine(std::regex("^move [a-h][1-8][a-h][1-8]$"), REPLY_MS);
        EXPECT_TRUE(reply) << c.front() << ": " << reply.describe() << s.pipe.transcript();
    }
    EXPECT_EQ(s.stderrSoFar(), Lines{});
}

TEST(Protocol, OverlongLineIsRefusedWhole) {
    Session s;
    // Lines of up to 65,534 characters are read as they come, in either
    // protocol; a longer one is refused whole, and its rest is no line of
    // its own.
    const std::string longest(65534, 'z');
    EXPECT_EQ(s.ask(longest), (Lines{"UNKNOWN COMMAND: " + longest, ""}));
    const std::string refused = "Error (line longer than 65534 characters): refused";
    EXPECT_EQ(s.exchange({"force", std::string(70000, ' ') + "e2e4"}), Lines{refused});
    EXPECT_EQ(s.exchange({"sd 1", "perft"}), perftLines({20})) << "the move inside the long line is not played";
    EXPECT_EQ(s.ask("e2e4"), Lines{});
    EXPECT_EQ(s.stderrSoFar(), Lines{});
}

TEST(Protocol, EndOfInputEndsTheProcessWithStatusZero) {
    const struct {
        const char* when;
        Lines before;
    } cases[] = {
        {"right after start-up", {}},
        {"in force mode after some moves", {"force", "e2e4", "e7e5", "g1f3"}},
        {"waiting for the opponent's move", {"sd 1", "nopost", "e2e4"}},
    };
    for (const auto& c : cases) {
        Session s;
        s.exchange(c.before);
        s.pipe.closeStdin();
        EXPECT_EQ(s.pipe.waitExit(REPLY_MS), 0) << c.when << "\n" << s.pipe.transcript();
    }
}

// perft and divide at the default depth limit of 32 would count for ages:
// quit and the end of input end them, and the lines sent before quit are
// carried out after the count, in order.
TEST(Protocol, CountsHearQuitAndTheEndOfInput) {
    const Lines startCounts = perftLines({20, 400, 8902, 197281, 4865609, 119060324});
    {
        SCOPED_TRACE("perft, then quit");
        Session s;
        s.ask("force");
        for (const char* l : {"perft", "sd 1", "perft", "quit"}) s.pipe.send(l);
        EXPECT_EQ(s.pipe.waitExit(REPLY_MS), 0) << s.pipe.transcript();
        Lines out;
        std::string l;
        while (s.pipe.readLine(REPLY_MS, l)) out.push_back(l);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), "Depth: 1 Nodes: 20") << "the lines that waited for the count";
        out.pop_back();
        ASSERT_LT(out.size(), startCounts.size());
        EXPECT_EQ(out, Lines(startCounts.begin(), startCounts.begin() + out.size()));
    }
    {
        SCOPED_TRACE("divide, then the end of input");
        Session s;
        s.ask("force");
        s.pipe.send("divide");
        s.pipe.closeStdin();
        EXPECT_EQ(s.pipe.waitExit(REPLY_MS), 0) << s.pipe.transcript();
        EXPECT_EQ(s.pipe.drainFor(0), Lines{}) << "no root move was counted to the end";
    }
    {
        SCOPED_TRACE("lines during a count that ends");
        Session s;
        Lines expected(startCounts.begin(), startCounts.begin() + 5);
        expected.push_back("Depth: 1 Nodes: 20");
        EXPECT_EQ(s.exchange({"force", "sd 5", "perft", "sd 1", "perft"}), expected)
            << "the lines sent during the count did not end it";
    }
}

// Starts a search that would run far longer than a test (depth 40 with 1000
// seconds a move) and waits for its first thinking line.
static void startEndlessSearch(Session& s) {
    s.exchange({"force", "sd 40", "st 1000", "post"});
    s.pipe.send("go");
    auto first = s.pipe.expectLine(THINKING, REPLY_MS);
    ASSERT_TRUE(first) << first.describe();
}

// "?" (move now) ends a search as any line does, and says nothing itself.
TEST(Protocol, MoveNowEndsTheSearch) {
    Session s;
    ASSERT_NO_FATAL_FAILURE(startEndlessSearch(s));
    s.pipe.send("?");
    auto move = s.pipe.expectLine(std::regex("^move [a-h][1-8][a-h][1-8]$"), REPLY_MS);
    ASSERT_TRUE(move) << move.describe();
    auto report = s.pipe.expectLine("kibitz ", REPLY_MS);
    EXPECT_TRUE(report) << report.describe();
    EXPECT_EQ(s.exchange(Lines{}), Lines{});
    EXPECT_EQ(s.stderrSoFar(), Lines{});
}

// After its move the engine's hint is the reply its last line expects.
TEST(Protocol, HintIsTheReplyTheEngineExpects) {
    Session s;
    s.exchange({"sd 3", "post"});
    s.pipe.send("e2e4");
    std::string last;
    for (;;) {
        std::string line;
        ASSERT_TRUE(s.pipe.readLine(REPLY_MS, line)) << s.pipe.transcript();
        if (line.rfind("move ", 0) == 0) break;
        if (std::regex_search(line, THINKING)) last = line;
    }
    std::smatch pv;
    ASSERT_TRUE(std::regex_search(last, pv, std::regex(R"(^ *\d+ +-?\d+ +\d+ +\d+  \S+ (\S+) )"))) << last;
    s.exchange(Lines{});  // the report after the move
    EXPECT_EQ(s.ask("hint"), Lines{"Hint: " + pv[1].str()});
    EXPECT_EQ(s.ask("force"), Lines{});
    EXPECT_EQ(s.ask(pv[1].str()), Lines{}) << "the hint is a legal move";
}

TEST(Protocol, EndOfInputDuringASearchEndsItWithAMove) {
    Session s;
    ASSERT_NO_FATAL_FAILURE(startEndlessSearch(s));
    s.pipe.closeStdin();
    auto move = s.pipe.expectLine(std::regex("^move "), REPLY_MS);
    EXPECT_TRUE(move) << move.describe();
    EXPECT_EQ(s.pipe.waitExit(REPLY_MS), 0) << s.pipe.transcript();
}

}  // namespace
