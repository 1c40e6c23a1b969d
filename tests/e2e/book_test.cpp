// The opening book end to end: a kelbook.pgn in the engine's working
// directory, learnt at start-up and on "new", followed while the game matches
// one of its games, and read safely whatever the file holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_cmd.h"
#include "support/engine_moves.h"

using kelvaris_test::EngineMove;
using kelvaris_test::EnginePipe;
using kelvaris_test::engineArgv;
using kelvaris_test::REPLY_MS;
using kelvaris_test::TempDir;

namespace {

const char* const kBookReport = "kibitz W: 0 Nodes: 0 QNodes: 0 Evals: 0 cs: 0 knps: 0";
const char* const kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class Engine {
public:
    explicit Engine(const TempDir& dir) : pipe(engineArgv(), dir.path()) {}

    // Sends "xboard"; returns what the engine printed before the feature line,
    // which is what reading the book said.
    std::vector<std::string> handshake() {
        EXPECT_TRUE(pipe.started()) << pipe.error();
        pipe.send("xboard");
        auto r = pipe.expectLine("feature ", REPLY_MS);
        EXPECT_TRUE(r) << r.describe();
        return r.skipped;
    }
    void send(const std::vector<std::string>& lines) {
        for (const auto& l : lines) pipe.send(l);
    }
    EngineMove awaitMove() { return kelvaris_test::awaitMove(pipe); }
    // Quits and returns everything the engine wrote on standard error.
    std::vector<std::string> finish() {
        pipe.send("quit");
        EXPECT_EQ(pipe.waitExit(REPLY_MS), 0) << pipe.transcript();
        return pipe.drainStderrFor(100);
    }

    EnginePipe pipe;
};

void expectBookMove(const EngineMove& m, const std::string& want) {
    EXPECT_EQ(m.move, want);
    EXPECT_TRUE(m.thinking.empty()) << "a book move is not searched: " << m.thinking.front();
    EXPECT_EQ(m.report, kBookReport);
}

void expectSearched(const EngineMove& m) {
    EXPECT_FALSE(m.thinking.empty()) << "move " << m.move << " came without a search";
    EXPECT_NE(m.report, kBookReport);
}

// Plays the given plies from the start position with the engine on `side`:
// the engine's moves before index bookPlies must be these book moves, and its
// first move at or after bookPlies must be searched (the sequence ends there).
void playLine(Engine& e, int side, const std::vector<std::string>& plies, size_t bookPlies) {
    e.send({"new", "sd 3"});
    if (side == 0) e.send({"go"});
    for (size_t i = 0;; i++) {
        if (static_cast<int>(i % 2) == side) {
            const EngineMove m = e.awaitMove();
            if (i >= bookPlies) {
                expectSearched(m);
                return;
            }
            SCOPED_TRACE("ply " + std::to_string(i));
            expectBookMove(m, plies.at(i));
            if (::testing::Test::HasFailure()) return;
        } else {
            ASSERT_LT(i, plies.size()) << "the case must reach a searched engine move";
            e.send({plies[i]});
        }
    }
}

std::string tagged(const char* colour, const std::string& moves) {
    return std::string("[Event \"test\"]\n[") + colour + " \"Kelvaris\"]\n\n" + moves + "\n\n";
}

const std::string kLongToken(110, 'x');

struct ReadCase {
    const char* name;
    bool haveFile;
    std::string file;
    int side;                         // the engine's colour
    std::vector<std::string> plies;   // played from the start
    size_t bookPlies;                 // engine moves before this index come from the book
    std::vector<std::string> stdoutBeforeFirstReply;
    std::vector<std::string> stderrLines;
};

const std::vector<ReadCase> kReadCases = {
    {"white game", true, tagged("White", "1.e4 e5 2.Nf3 Nc6 *"), 0, {"e2e4", "e7e5", "g1f3", "b8c6"}, 4, {}, {}},
    {"windows line ends", true,
     "[Event \"test\"]\r\n[White \"Kelvaris\"]\r\n[Black \"Other\"]\r\n\r\n1.e4 e5 2.Nf3 Nc6 *\r\n", 0,
     {"e2e4", "e7e5", "g1f3", "b8c6"}, 4, {}, {}},
    {"opponent leaves the book", true, tagged("White", "1.e4 e5 2.Nf3 Nc6 *"), 0, {"e2e4", "d7d5"}, 2, {}, {}},
    {"black game as black", true, tagged("Black", "1.e4 e5 2.Nf3 Nc6 *"), 1,
     {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"}, 5, {}, {}},
    {"black game not offered to white", true, tagged("Black", "1.e4 e5 2.Nf3 Nc6 *"), 0, {}, 0, {}, {}},
    {"untagged and foreign games not offered", true,
     "1.e4 e5 2.Nf3 Nc6 *\n\n[White \"Someone\"]\n[Black \"Nobody\"]\n1.e4 e5 *\n", 1, {"e2e4"}, 0, {}, {}},
    {"no book file", false, "", 0, {}, 0, {}, {}},
    {"space after the move number", true, tagged("Black", "1. e4 e5 2. Nf3 Nc6 *"), 1,
     {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"}, 5, {}, {}},
    {"line runs out of tokens", true, tagged("Black", "1.e4 e5 2.Nf3"), 1, {"e2e4", "e7e5", "g1f3"}, 3, {}, {}},
    {"white wins after white's move", true, tagged("Black", "1.e4 e5 2.Nf3 1-0"), 1, {"e2e4", "e7e5", "g1f3"}, 3,
     {}, {}},
    {"black wins after black's move", true, tagged("Black", "1.e4 e5 0-1"), 1, {"e2e4", "e7e5", "g1f3"}, 2, {}, {}},
    {"draw after black's move", true, tagged("Black", "1.e4 e5 2.Nf3 Nc6 1/2-1/2"), 1,
     {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"}, 4, {}, {}},
    {"illegal move mid-game", true, tagged("Black", "1.e4 e5 2.Ke3 Nc6 *"), 1, {"e2e4"}, 0, {},
     {"Illegal move: Ke3"}},
    {"illegal first move", true, tagged("Black", "1.e5 e5 *"), 1, {"e2e4"}, 0, {}, {"Illegal move: e5"}},
    // Learning says nothing on standard output, which the interface reads.
    {"overlong reply token", true, tagged("Black", "1.e4 e5 2.Nf3 " + kLongToken + " *"), 1, {"e2e4"}, 0, {}, {}},
    {"overlong numbered token", true, tagged("Black", "1.e4 e5 2." + kLongToken + " Nc6 *"), 1, {"e2e4"}, 0, {},
     {}},
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class BookRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(BookRead, OffersExactlyTheStoredMoves) {
    const ReadCase& c = GetParam();
    TempDir dir;
    if (c.haveFile) dir.write("kelbook.pgn", c.file);
    Engine e(dir);
    std::vector<std::string> early = e.handshake();
    early.erase(std::remove(early.begin(), early.end(), std::string()), early.end());
    EXPECT_EQ(early, c.stdoutBeforeFirstReply);
    playLine(e, c.side, c.plies, c.bookPlies);
    // The book is read twice: at start-up and on playLine's "new".
    std::vector<std::string> twice = c.stderrLines;
    twice.insert(twice.end(), c.stderrLines.begin(), c.stderrLines.end());
    EXPECT_EQ(e.finish(), twice);
}

INSTANTIATE_TEST_SUITE_P(Cases, BookRead, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& i) {
                             std::string n = i.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// A game of sixteen full moves: the SAN line as the file holds it, and its
// plies in coordinates. The seventeenth move on the line must not be learnt.
const char* const kBreyer =
    "1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6 5.O-O Be7 6.Re1 b5 7.Bb3 d6 8.c3 O-O 9.h3 Nb8 10.d4 Nbd7 "
    "11.Nbd2 Bb7 12.Bc2 Re8 13.Nf1 Bf8 14.Ng3 g6 15.a4 c5 16.d5 c4 17.b4 cxb3 *";
const std::vector<std::string> kBreyerPlies = {
    "e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1g1", "f8e7", "f1e1",
    "b7b5", "a4b3", "d7d6", "c2c3", "e8g8", "h2h3", "c6b8", "d2d4", "b8d7", "b1d2", "c8b7",
    "b3c2", "f8e8", "d2f1", "e7f8", "f1g3", "g7g6", "a2a4", "c7c5", "d4d5", "c5c4"};

TEST(BookFull, SixteenMoveGameEndsInsideItsSlots) {
    TempDir dir;
    // The next game opens with 1.b4, which is also legal as White's 17th move.
    dir.write("kelbook.pgn", tagged("White", kBreyer) + tagged("Black", "1.b4 e5 2.Bb2 Nc6 *"));
    Engine e(dir);
    EXPECT_TRUE(e.handshake().empty());
    // All sixteen white moves from the book, then a search instead of 17.b4
    // or of whatever follows the last slot.
    playLine(e, 0, kBreyerPlies, 32);
    // The next game was learnt intact.
    playLine(e, 1, {"b2b4", "e7e5", "c1b2", "b8c6", "e2e3"}, 4);
    EXPECT_TRUE(e.finish().empty());
}

// Learns the first moves a few times and returns the set of moves played.
std::set<std::string> firstMoves(Engine& e, int tries, const std::set<std::string>& enough) {
    std::set<std::string> seen;
    for (int t = 0; t < tries && !::testing::Test::HasFailure(); t++) {
        // The choice is seeded with the clock in milliseconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + t % 5));
        e.send({"new", "go"});
        const EngineMove m = e.awaitMove();
        EXPECT_EQ(m.report, kBookReport) << m.move << " was not a book move";
        seen.insert(m.move);
        if (t >= 11 && seen == enough) break;
    }
    return seen;
}

TEST(BookFull, LastOfTheThousandTwentyFourGamesWorksAndLaterOnesAreIgnored) {
    TempDir dir;
    std::string file;
    for (int g = 0; g < 1023; g++) file += "[Site \"filler " + std::to_string(g) + "\"]\n1.a3 a6 *\n\n";
    file += tagged("White", kBreyer);
    file += tagged("White", "1.d4 d5 *");  // the 1025th game
    dir.write("kelbook.pgn", file);
    Engine e(dir);
    EXPECT_TRUE(e.handshake().empty());
    EXPECT_EQ(firstMoves(e, 12, {"e2e4"}), std::set<std::string>{"e2e4"});
    playLine(e, 0, kBreyerPlies, 32);
    EXPECT_TRUE(e.finish().empty());
}

struct ChoiceCase {
    const char* name;
    std::string file;
    std::set<std::string> firstMoves;
};

const std::string kTenMoves =
    "1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6 5.O-O Be7 6.Re1 b5 7.Bb3 d6 8.c3 O-O 9.h3 Nb8 10.d4 Nbd7\n";

const std::vector<ChoiceCase> kChoiceCases = {
    {"three candidates", tagged("White", "1.e4 e5 *") + tagged("White", "1.d4 d5 *") +
                             tagged("Black", "1.g3 g6 *") + tagged("White", "1.c4 c5 *"),
     {"c2c4", "d2d4", "e2e4"}},
    // A continuation line starting "11." is a game of its own, from the start.
    {"continuation line untagged", tagged("White", kTenMoves + "11.c4 c6 *"), {"e2e4"}},
    {"continuation line tagged", tagged("White", kTenMoves) + "[White \"Kelvaris\"]\n11.c4 c6 *\n",
     {"c2c4", "e2e4"}},
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class BookChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(BookChoice, EveryMatchingGameCanBeChosen) {
    const ChoiceCase& c = GetParam();
    TempDir dir;
    dir.write("kelbook.pgn", c.file);
    Engine e(dir);
    EXPECT_TRUE(e.handshake().empty());
    EXPECT_EQ(firstMoves(e, 60, c.firstMoves), c.firstMoves);
    EXPECT_TRUE(e.finish().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BookChoice, ::testing::ValuesIn(kChoiceCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& i) {
                             std::string n = i.param.name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST(BookState, SetboardSwitchesItOffAndNewSwitchesItOn) {
    TempDir dir;
    dir.write("kelbook.pgn", tagged("White", "1.e4 e5 2.Nf3 Nc6 *"));
    Engine e(dir);
    EXPECT_TRUE(e.handshake().empty());
    e.send({"new", "sd 3", "setboard " + std::string(kStartFen), "go"});
    expectSearched(e.awaitMove());
    // Still off for the rest of that game, even back in the book's opening.
    e.send({"force", "setboard " + std::string(kStartFen), "go"});
    expectSearched(e.awaitMove());
    playLine(e, 0, {"e2e4", "e7e5", "g1f3", "b8c6"}, 4);
    EXPECT_TRUE(e.finish().empty());
}

}  // namespace
