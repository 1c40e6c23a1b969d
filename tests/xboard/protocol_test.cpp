// xboard commands as protV2 carries them out: the numbers they read, the
// clock settings and the search limits made from them, and the commands a
// game refuses without changing anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/adjudication.h"
#include "game/notation.h"
#include "movegen/generate.h"
#include "platform/input.h"
#include "platform/text.h"
#include "search/pool.h"
#include "search/tt.h"
#include "support/input_looks.h"
#include "xboard/game_state.h"
#include "xboard/loop.h"
#include "xboard/protocol.h"
#include "xboard/session.h"
#include "xboard/turn.h"

using namespace kelvaris_test;

namespace {

// The lines the input gives now, in order (taking them out), and how it
// goes on: LINE_NONE (nothing more yet) or LINE_EOF. A refused line shows
// as "<too long>".
std::vector<std::string> linesLeft(LineStatus* then) {
    std::vector<std::string> lines;
    static char line[INPUT_LINE_SIZE];
    for (;;) {
        const LineStatus r = readLine(line, false);
        if (r == LINE_OK) lines.push_back(line);
        else if (r == LINE_TOO_LONG) lines.push_back("<too long>");
        else {
            *then = r;
            return lines;
        }
    }
}

// Numbers in command lines: read as "%d" reads them, clamped where "%d"
// would overflow (which is undefined behaviour, not a wrap to rely on).
TEST(ScanInt, ReadsTheLeadingNumberAndClampsToInt) {
    const struct {
        const char* text;
        bool found;
        int value;
        const char* rest;  // what follows the number
    } cases[] = {
        {"42", true, 42, ""},
        {"  -7x", true, -7, "x"},
        {"+5 6", true, 5, " 6"},
        {"\t3\n", true, 3, "\n"},
        {"0:30 0", true, 0, ":30 0"},
        {"2147483647", true, INT_MAX, ""},
        {"2147483648", true, INT_MAX, ""},
        {"4294967298", true, INT_MAX, ""},
        {"-2147483648", true, INT_MIN, ""},
        {"-2147483649", true, INT_MIN, ""},
        {"999999999999999999999999999999 1", true, INT_MAX, " 1"},
        {"-999999999999999999999999999999", true, INT_MIN, ""},
        {"", false, 0, nullptr},
        {"abc", false, 0, nullptr},
        {"-", false, 0, nullptr},
        {"+ 5", false, 0, nullptr},
        {"x12", false, 0, nullptr},
    };
    for (const auto& c : cases) {
        int v = 12345;
        const char* rest = scanInt(c.text, &v);
        EXPECT_EQ(rest != nullptr, c.found) << '"' << c.text << '"';
        if (!c.found) {
            EXPECT_EQ(v, 12345) << "a missing number must leave the value: " << c.text;
            continue;
        }
        EXPECT_EQ(v, c.value) << c.text;
        if (rest) {
            EXPECT_EQ(std::string(rest), c.rest) << c.text;
        }
    }
}

TEST(ParseLevel, ReadsMovesBaseAndAFractionalIncrement) {
    const struct {
        const char* text;
        bool ok;
        int mps, baseMinutes, incMs;
    } cases[] = {
        {"40 5 0", true, 40, 5, 0},
        {"0 2:30 5", true, 0, 2, 5000},
        {"0 0:05 0.1", true, 0, 0, 100},
        {"40 0:30 0", true, 40, 0, 0},
        {"0 1 2.25", true, 0, 1, 2250},
        {"0 1 0.0125", true, 0, 1, 12},
        {"0 5 3\n", true, 0, 5, 3000},
        {"40 5", false, 0, 0, 0},
        {"40 0: 1", false, 0, 0, 0},
        {"x y z", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int mps = -1, base = -1, inc = -1;
        EXPECT_EQ(parseLevel(c.text, &mps, &base, &inc), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(mps, -1) << "a refused level changes nothing: " << c.text;
            continue;
        }
        EXPECT_EQ(mps, c.mps) << c.text;
        EXPECT_EQ(base, c.baseMinutes) << c.text;
        EXPECT_EQ(inc, c.incMs) << c.text;
    }
}

// A session with the start-up settings over the test game.
std::unique_ptr<XboardSession> newSession() {
    freshGame();
    return std::unique_ptr<XboardSession>(new XboardSession(testGame(), testBook(), testSettings()));
}

// Hands one command to protV2 as the loop reads it, with its line end.
int send(XboardSession& s, const std::string& command) {
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\n');
    line.push_back(0);
    return protV2(s, line.data());
}

// The search limits of the engine's turn, as calc makes them.
SearchLimits turnLimits(const XboardSession& s, int gamePly) { return xboardLimits(s, s.sd, s.ttime, gamePly); }

// The base only says how the control started; the budget comes from the
// clock and the increment, so a base written with seconds must not lose it.
TEST(ParseLevel, BaseWithSecondsKeepsTheIncrementInTheBudget) {
    auto budget = [](const char* level) {
        const auto s = newSession();
        send(*s, level);
        const SearchLimits l = xboardLimits(*s, s->sd, 1000, 0);
        return std::make_pair(l.searchtime, l.maxtime);
    };
    const auto whole = budget("level 0 2 5");
    EXPECT_EQ(budget("level 0 2:30 5"), whole);
    EXPECT_EQ(whole.first, 10u * 1000 / 32 + 5000);
    EXPECT_GT(budget("level 0 0:05 0.1").first, budget("level 0 0:05 0").first) << "a tenth of a second counts";
}

TEST(XboardLimits, FromTheClockCommands) {
    const uint64_t INT_MAX_U = static_cast<uint64_t>(INT_MAX);
    const struct {
        const char* what;
        std::vector<const char*> lines;
        int gamePly;
        int depth;
        uint64_t searchtime, maxtime;
    } cases[] = {
        // Start-up: 5 minutes on the clock, 32 moves to plan for, no increment.
        {"the start-up settings", {}, 0, 32, 9375, 60000},
        {"40 moves in 5 minutes", {"level 40 5 0", "time 30000"}, 0, 32, 300000 / 41, 60000},
        {"minutes and seconds with an increment", {"level 0 2:30 5", "time 15000"}, 0, 32, 150000 / 32 + 5000,
         45000},
        {"a fractional increment", {"level 0 0:05 0.1", "time 500"}, 0, 32, 5000 / 32 + 100, 1500},
        {"40 moves in 30 seconds, ten moves played", {"level 40 0:30 0", "time 3000"}, 20, 32, 30000 / 31, 6000},
        // 40 moves per control and 2 s increment, not 2 moves and 40 s.
        {"moves per control first", {"level 40 1 2", "time 6000"}, 0, 32, 60000 / 41 + 2000, 18000},
        {"increment last", {"level 2 1 40", "time 6000"}, 0, 32, 60000 / 3 + 40000, 18000},
        {"the last move of a control", {"level 40 5 0", "time 1000"}, 78, 32, 10000 / 2, 2000},
        {"the first move of the next control", {"level 40 5 0", "time 1000"}, 80, 32, 10000 / 41, 2000},
        {"the latest time counts", {"level 0 5 0", "time 6000", "time 300"}, 0, 32, 3000 / 32, 600},
        {"the opponent's clock is not ours", {"time 6000", "otim 100"}, 0, 32, 60000 / 32, 12000},
        {"an empty clock with an increment", {"level 0 1 1", "time 0"}, 0, 32, 1000, 0},
        {"a clock past zero", {"time -500"}, 0, 32, 0, 0},
        {"a fixed time per move overrides the clock", {"level 40 5 0", "time 30000", "st 5"}, 0, 32, 4850, 4850},
        {"a fixed time per move switched off", {"st 5", "st 0"}, 0, 32, 9375, 60000},
        {"a depth limit", {"sd 10"}, 0, 10, 9375, 60000},
        {"depth 0 searches one ply", {"sd 0"}, 0, 1, 9375, 60000},
        {"a negative depth searches one ply", {"sd -3"}, 0, 1, 9375, 60000},
        {"depth 64 is cut to 63", {"sd 64"}, 0, 63, 9375, 60000},
        {"a depth of 20 digits", {"sd 99999999999999999999"}, 0, 63, 9375, 60000},
        {"sd without a number", {"sd x"}, 0, 32, 9375, 60000},
        {"a clock of 20 digits", {"time 99999999999999999999"}, 0, 32, 10 * INT_MAX_U / 32, 2 * INT_MAX_U},
        {"an increment of 20 digits", {"level 0 0 99999999999999999999", "time 100"}, 0, 32, 1000 / 32 + INT_MAX_U,
         300},
        {"a time per move of 20 digits", {"st 99999999999999999999"}, 0, 32, 1000 * INT_MAX_U - 150,
         1000 * INT_MAX_U - 150},
        {"moves per control of 20 digits", {"level 99999999999999999999 5 0", "time 1000"}, 0, 32, 0, 2000},
        {"negative moves per control mean the whole game", {"level -40 5 0"}, 0, 32, 9375, 60000},
        {"a negative increment adds nothing", {"level 0 5 -3"}, 0, 32, 9375, 60000},
        {"a level without its increment changes nothing", {"level 40 5"}, 0, 32, 9375, 60000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = newSession();
        for (const char* l : c.lines) EXPECT_EQ(send(*s, l), PROTO_DONE) << l;
        const SearchLimits l = turnLimits(*s, c.gamePly);
        EXPECT_EQ(l.depth, c.depth);
        EXPECT_EQ(l.searchtime, c.searchtime);
        EXPECT_EQ(l.maxtime, c.maxtime);
        EXPECT_FALSE(l.nostop) << "only a ponder search ignores the clock";
        EXPECT_EQ(l.nodes, 0u);
        EXPECT_EQ(l.mate, 0);
        EXPECT_EQ(l.rootMoveCount, 0);
    }
}

TEST(XboardLimits, APonderSearchIsNotBoundByTheClock) {
    const auto s = newSession();
    send(*s, "level 40 5 0");
    s->pondering = 1;
    const SearchLimits l = turnLimits(*s, 0);
    EXPECT_TRUE(l.nostop);
    EXPECT_EQ(l.searchtime, 300000u / 41) << "the budget is there for a ponder hit";
}

// Plays coordinate moves as game moves of the session.
void play(XboardSession& s, std::initializer_list<const char*> moves) {
    for (const char* text : moves) {
        char buf[16];
        std::snprintf(buf, sizeof(buf), "%s", text);
        const int m = parseMove(s.game.pos, buf, s.game.pos.onmove, 0);
        ASSERT_GT(m, 0) << text;
        ASSERT_EQ(execMove(s, static_cast<Move>(m)), GAME_ON) << text;
    }
}

TEST(RefusedCommands, LeaveTheWholeGameAsItWas) {
    const struct {
        const char* command;
        const char* printed;
    } cases[] = {
        {"setboard 8/8/8/8/8/8/8/8 w - - 0 1", "tellusererror Illegal position\n"},
        {"setboard hello", "tellusererror Illegal position\n"},
        {"setboard", "tellusererror Illegal position\n"},
        // The side not to move stands in check.
        {"setboard 4k2R/8/8/8/8/8/8/4K3 w - - 0 1", "tellusererror Illegal position\n"},
        {"setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1", "tellusererror Illegal position\n"},
    };
    freshGame("[White \"Kelvaris\"]\n1. e4 e5 2. Nf3 Nc6 *\n[Black \"Kelvaris\"]\n1. d4 d5 *\n");
    XboardSession s(testGame(), testBook(), testSettings());
    play(s, {"e2e4", "e7e5", "g1f3"});
    ASSERT_EQ(s.game.book.bkcount[WHITE], 1) << "the game still follows the book";
    markOrdering(s.game.ordering);
    static Game before;
    before = s.game;
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(send(s, c.command), PROTO_DONE);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.command;
        EXPECT_EQ(gameDifference(s.game, before), "") << c.command;
    }

    // An accepted set-up: no take-back behind it, and the book is left.
    ASSERT_EQ(send(s, "setboard 4k3/8/8/8/8/8/8/R3K3 w Q - 0 20"), PROTO_DONE);
    EXPECT_EQ(s.game.book.book, 0);
    before = s.game;
    testing::internal::CaptureStdout();
    EXPECT_EQ(send(s, "undo"), PROTO_DONE);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error (no move to undo): undo\n");
    EXPECT_EQ(gameDifference(s.game, before), "");

    // One ply played: "undo" takes it back, two plies ("remove") are refused.
    play(s, {"a1a5"});
    before = s.game;
    EXPECT_EQ(takeBackPlies(s.game, 2), 1);
    EXPECT_EQ(gameDifference(s.game, before), "");
    EXPECT_EQ(send(s, "undo"), PROTO_DONE);
    setPosition("4k3/8/8/8/8/8/8/R3K3 w Q - 0 20");
    EXPECT_TRUE(snapshot(s.game.pos) == snapshot(pos));
}

// Input from memory: the text, then the end of input or, with ends false,
// nothing more for ever (the tests never wait for it).
struct MemoryInput {
    std::string text;
    size_t at = 0;
    bool ends = false;
};
MemoryInput& memoryInput() {
    static MemoryInput m;
    return m;
}
int readMemory(char* buf, int size, bool wait) {
    MemoryInput& m = memoryInput();
    if (m.at == m.text.size()) {
        if (m.ends) return -1;
        if (wait) ADD_FAILURE() << "waited for input that never comes";
        return wait ? -1 : 0;
    }
    const size_t n = std::min(m.text.size() - m.at, static_cast<size_t>(size));
    std::memcpy(buf, m.text.data() + m.at, n);
    m.at += n;
    return static_cast<int>(n);
}
// Sets the memory input for the life of the object; standard input after.
struct FeedInput {
    FeedInput(const std::string& text, bool ends) {
        memoryInput() = MemoryInput{text, 0, ends};
        setInputSource(readMemory);
    }
    ~FeedInput() { setInputSource(nullptr); }
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    return lines;
}

// "memory N" is what the GUI grants the whole engine: the tables get N less
// what the rest of the engine takes.
TEST(EngineSettings, MemoryLeavesRoomForTheRestOfTheEngine) {
    freshGame();
    XboardSession s(testGame(), testBook(), testSettings());
    for (int mb : {64, 100, 20}) {
        FeedInput in("memory " + std::to_string(mb) + "\nquit\n", true);
        testing::internal::CaptureStdout();
        mainLoop(s, "");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_LT(hashSizeMb(), mb);
        EXPECT_GE(hashSizeMb(), mb - 8) << "but most of it";
    }
    ASSERT_TRUE(setHashSize(DEFAULT_HASH_MB));
}

// perft and divide listen to the input as they count: quit among the lines
// that arrive, or the end of input, ends the count; every line stays where
// it is, for the loop to read in order after the count.
TEST(Counts, EndOnQuitAndLeaveEveryLineForTheLoop) {
    const std::vector<std::string> startCounts = {"Depth: 1 Nodes: 20",        "Depth: 2 Nodes: 400",
                                                  "Depth: 3 Nodes: 8902",      "Depth: 4 Nodes: 197281",
                                                  "Depth: 5 Nodes: 4865609"};
    const struct {
        const char* what;
        const char* command;
        int sd;
        std::string input;
        bool ends;
        bool countsToTheEnd;
        std::vector<std::string> left;
        LineStatus then;  // what the input gives after them
    } cases[] = {
        {"quit", "perft", 32, "quit\n", false, false, {"quit"}, LINE_NONE},
        {"lines before quit", "perft", 32, "sd 1\nforce\nquit\nnew\n", false, false,
         {"sd 1", "force", "quit", "new"}, LINE_NONE},
        {"a word that begins with quit", "perft", 32, "quitting\n", false, false, {"quitting"}, LINE_NONE},
        {"quit in a divide", "divide", 32, "quit\n", false, false, {"quit"}, LINE_NONE},
        {"the end of input", "divide", 32, "", true, false, {}, LINE_EOF},
        {"a last line without its line end", "perft", 32, "sd 2\nquit", true, false, {"sd 2", "quit"}, LINE_EOF},
        {"a line too long to read", "perft", 32, std::string(70000, 'x') + "\nquit\n", false, false,
         {"<too long>", "quit"}, LINE_NONE},
        {"other lines only", "perft", 5, "sd 1\nnew\n", false, true, {"sd 1", "new"}, LINE_NONE},
        {"other lines only, in a divide", "divide", 5, "sd 1\n", false, true, {"sd 1"}, LINE_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = newSession();
        s->sd = c.sd;
        const BoardSnapshot before = snapshot(s->game.pos);
        FeedInput feed(c.input, c.ends);
        testing::internal::CaptureStdout();
        EXPECT_EQ(send(*s, c.command), PROTO_DONE);
        std::vector<std::string> printed = linesOf(testing::internal::GetCapturedStdout());
        EXPECT_TRUE(snapshot(s->game.pos) == before);
        LineStatus then = LINE_OK;
        EXPECT_EQ(linesLeft(&then), c.left);
        EXPECT_EQ(then, c.then);
        if (std::string(c.command) == "perft") {
            ASSERT_LE(printed.size(), startCounts.size());
            EXPECT_EQ(printed, std::vector<std::string>(startCounts.begin(), startCounts.begin() + printed.size()));
            EXPECT_EQ(printed.size() == static_cast<size_t>(c.sd), c.countsToTheEnd);
        } else {
            EXPECT_EQ(printed.size() == 20, c.countsToTheEnd) << "one line per root move counted to the end";
            EXPECT_LT(printed.size(), 21u);
        }
    }
}

// A search looks at its input at least every LOOK_EVERY_NODES nodes, and a
// line that arrives ends a search that is not pondering at the look it came
// at; the line stays for the loop.
TEST(Turn, TheSearchLooksAtItsInputEveryThousandNodes) {
    const auto s = newSession();
    constexpr uint64_t LINE_AT = 300;
    CountedLooks in("force\n", LINE_AT);
    testing::internal::CaptureStdout();
    EXPECT_EQ(calc(*s, 32, 100000000), TURN_PLAYED);
    const std::string out = testing::internal::GetCapturedStdout();
    const InputLooks& l = inputLooks();
    ASSERT_EQ(l.looks, LINE_AT) << "no look after the line that ended the search\n" << out;
    EXPECT_LE(l.widestGap, LOOK_EVERY_NODES);
    const NodeCounts c = searchCounts();
    EXPECT_LT(c.nodes + c.qnodes, l.nodesAtLine + LOOK_EVERY_NODES) << "the line was acted on at the look it came at";
    EXPECT_NE(out.find("move "), std::string::npos) << out;
    LineStatus then = LINE_OK;
    EXPECT_EQ(linesLeft(&then), std::vector<std::string>{"force"});
}

// The coordinate move of text for the side to move; 0 (and a failure) if none.
Move legalMove(Position& p, const char* text) {
    Move list[MAX_MOVES];
    const int n = generateLegal(p, p.onmove, list);
    char buf[6];
    for (int i = 0; i < n; i++)
        if (std::string(moveText(list[i], buf)) == text) return list[i];
    ADD_FAILURE() << text << " is not legal here";
    return 0;
}

// "hint": the guess while pondering, else the second move of the last line
// when it is legal, else a book move for the side to move, else nothing; the
// game, its book state included, stays as it was.
TEST(Hint, NamesTheExpectedReplyOrABookMove) {
    const char* const book = "[White \"Kelvaris\"]\n1. e4 e5 2. Nf3 *\n[Black \"Kelvaris\"]\n1. d4 Nf6 *\n";
    const struct {
        const char* what;
        const char* pgn;
        std::vector<const char*> moves;  // played from the start position
        const char* secondMove;          // pv[0][1], or nullptr for one that is not legal here
        const char* guess;               // played after them as s.pon, the guess on the board
        const char* printed;
    } cases[] = {
        {"nothing to say", "", {}, nullptr, nullptr, ""},
        {"the expected reply", "", {"e2e4"}, "e7e5", nullptr, "Hint: e7e5\n"},
        {"the expected reply before the book", book, {}, "d2d4", nullptr, "Hint: d2d4\n"},
        {"a book move for white", book, {}, nullptr, nullptr, "Hint: e2e4\n"},
        {"a book move for black", book, {"d2d4"}, nullptr, nullptr, "Hint: g8f6\n"},
        {"no book game left for the side", book, {"c2c4"}, nullptr, nullptr, ""},
        {"the guess while pondering", "", {"e2e4"}, "b1c3", "e7e5", "Hint: e7e5\n"},
    };
    SearchThread& t = mainThread();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshGame(c.pgn);
        XboardSession s(testGame(), testBook(), testSettings());
        for (const char* m : c.moves) playGameMove(s.game, legalMove(s.game.pos, m));
        if (c.guess) {
            s.pon = legalMove(s.game.pos, c.guess);
            s.pondering = 1;
            playGameMove(s.game, s.pon);
        }
        t.pv[0][0] = 0;
        t.pv[0][1] =
            c.secondMove ? legalMove(s.game.pos, c.secondMove) : makeMove(sq("a1"), sq("a5"), 0, ROOK, WHITE, 0);
        t.pvlength[0] = 2;
        static Game before;
        before = s.game;
        testing::internal::CaptureStdout();
        EXPECT_EQ(send(s, "hint"), PROTO_DONE);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(gameDifference(s.game, before), "");
        EXPECT_EQ(s.pondering, c.guess ? 1 : 0);
    }
    t.pv[0][1] = 0;
    t.pvlength[0] = 0;
}

}  // namespace
