// The opening book end to end: a kelbook.pgn in the engine's working
// directory, learnt at start-up and on "new", followed while the game matches
// one of its games, and read safely whatever the file holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/case_name.h"
#include "support/engine_cmd.h"
#include "support/engine_moves.h"

using kelvaris_test::EngineMove;
using kelvaris_test::EnginePipe;
using kelvaris_test::engineArgv;
using kelvaris_test::REPLY_MS;
using kelvaris_test::TempDir;

namespace {

const char* const kBookReport = "kibitz W: 0 Nodes: 0 QNodes: 0 Evals: 0 cs: 0 knps: 0";
constexpr int WHITE_SIDE = 0, BLACK_SIDE = 1;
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

// Goes on from ply `from` of a line whose earlier plies are on the board.
void continueLine(Engine& e, int side, const std::vector<std::string>& plies, size_t bookPlies, size_t from) {
    for (size_t i = from;; i++) {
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

// Plays the given plies from the start position with the engine on `side`:
// the engine's moves before index bookPlies must be these book moves, and its
// first move at or after bookPlies must be searched (the sequence ends there).
void playLine(Engine& e, int side, const std::vector<std::string>& plies, size_t bookPlies) {
    e.send({"new", "sd 3"});
    if (side == 0) e.send({"go"});
    continueLine(e, side, plies, bookPlies, 0);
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
                             return kelvaris_test::caseName(i.param.name);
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

// Files as real tools write them: saved by xboard from a match of the engine
// against fairymax, exported from lichess with clock comments, annotated
// with nested variations and NAGs. Each line is one of the engine's games in
// the file, which it must follow for as long as the file stores it.
struct FixtureLine {
    int side;  // the engine's colour in that game
    const char* plies;
    size_t bookPlies;
};

struct FixtureCase {
    const char* name;
    const char* file;
    std::vector<FixtureLine> lines;
};

std::vector<std::string> words(const char* text) {
    std::vector<std::string> w;
    std::istringstream in(text);
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

const std::vector<FixtureCase> kFixtures = {
    {"xboard",
     "xboard-match.pgn",
     {{WHITE_SIDE,
       "g1f3 b8c6 d2d4 d7d5 c1f4 g8f6 e2e3 f6h5 b1c3 h5f4 e3f4 d8d6 f3e5 c8e6 a2a3 a7a6 h2h4 e8c8 c3a4 f7f6 "
       "e5c6 d6c6 a4c5 e6f7 b2b4 e7e6 h1h3 c6d6 d1d2 f7h5 f1e2 h5g6",
       32},
      {WHITE_SIDE,
       "d2d4 g8f6 b1c3 d7d5 c1f4 c8e6 e2e3 c7c6 f1d3 b8d7 g1f3 f6h5 f3g5 h5f4 e3f4 d7f6 g5e6 f7e6 g2g3 g7g6 "
       "d1e2 d8d6 a2a4 e8c8 e1f1 f6d7 f1g2 f8g7 e2e3 c6c5 c3b5 d6b6",
       32},
      {BLACK_SIDE,
       "f2f3 e7e5 d2d3 f8c5 b1d2 c5g1 h1g1 d8h4 g2g3 h4h2 g1g2 h2h5 c2c4 d7d6 d2e4 b8c6 c1e3 f7f5 e4c3 g8f6 "
       "d1a4 c8d7 c3b5 e8d8 e1c1 a7a6 b5c3 c6d4 a4b4 a6a5 b4a3 c7c5 f3f4",
       32},
      {BLACK_SIDE,
       "d2d3 e7e5 c1e3 d7d5 g1h3 f8e7 c2c3 g8f6 d1a4 c8d7 a4b3 b7b6 b1d2 b8c6 e3g5 c6a5 b3c2 h7h6 g5h4 a5c6 "
       "e1c1 d5d4 d2f3 g7g5 h4g3 g5g4 f3e5 g4h3 g2h3 d4c3 c2c3 c6b4 c3b3",
       32}}},
    {"lichess",
     "lichess.pgn",
     {{WHITE_SIDE,
       "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 c2c3 g8f6 d2d4 e5d4 c3d4 c5b4 c1d2 b4d2 b1d2 d7d5 e4d5 f6d5 d1b3 c6e7 "
       "e1g1 e8g8 f1e1 c7c6 a2a4 d8b6",
       26},
      {BLACK_SIDE,
       "d2d4 g8f6 c2c4 e7e6 b1c3 d7d5 c1g5 f8e7 e2e3 e8g8 g1f3 h7h6 g5h4 b7b6 c4d5 f6d5 h4e7 d8e7 c3d5 e6d5 "
       "a1c1 c8e6 d1a4 c7c5 a4a3 f8c8 f1b5 a7a6 d4c5 b6c5 e1g1 a8a7 b5e2",
       32}}},
    {"variations",
     "variations.pgn",
     {{WHITE_SIDE,
       "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6 c1e3 e7e5 d4b3 c8e6 f2f3 f8e7 d1d2 e8g8 e1c1 b8d7 "
       "g2g4 b7b5 g4g5 b5b4 c3e2 f6e8 f3f4 a6a5 f4f5 a5a4 b3d4 e5d4",
       32},
      {BLACK_SIDE,
       "d2d4 d7d5 c2c4 c7c6 g1f3 g8f6 b1c3 d5c4 a2a4 c8f5 e2e3 e7e6 f1c4 f8b4 e1g1 e8g8 d1e2 b8d7 e3e4 f5g6 "
       "c4d3 g6h5 e4e5 f6d5 c3d5 c6d5 e2e3 f8e8 f1e1",
       28}}},
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

class BookFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(BookFixture, EngineFollowsEachOfItsGames) {
    const FixtureCase& c = GetParam();
    std::ifstream in(std::string(KELVARIS_TEST_DATA) + "/book/" + c.file, std::ios::binary);
    ASSERT_TRUE(in) << c.file;
    std::ostringstream pgn;
    pgn << in.rdbuf();
    TempDir dir;
    dir.write("kelbook.pgn", pgn.str());
    Engine e(dir);
    EXPECT_TRUE(e.handshake().empty());
    // As black the opponent's first move picks the game.
    std::vector<const FixtureLine*> white;
    for (const FixtureLine& l : c.lines) {
        if (l.side == BLACK_SIDE) {
            SCOPED_TRACE(l.plies);
            playLine(e, BLACK_SIDE, words(l.plies), l.bookPlies);
        } else {
            white.push_back(&l);
        }
    }
    // As white the engine picks it: play on until every game has been chosen.
    std::set<size_t> chosen;
    for (int t = 0; t < 40 && chosen.size() < white.size() && !HasFailure(); t++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + t % 5));
        e.send({"new", "sd 3", "go"});
        const EngineMove first = e.awaitMove();
        size_t k = 0;
        while (k < white.size() && words(white[k]->plies)[0] != first.move) k++;
        ASSERT_LT(k, white.size()) << first.move << " opens none of the engine's white games";
        SCOPED_TRACE(white[k]->plies);
        expectBookMove(first, first.move);
        continueLine(e, WHITE_SIDE, words(white[k]->plies), white[k]->bookPlies, 1);
        chosen.insert(k);
    }
    EXPECT_EQ(chosen.size(), white.size());
    EXPECT_TRUE(e.finish().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, BookFixture, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<FixtureCase>& i) { return std::string(i.param.name); });

}  // namespace
