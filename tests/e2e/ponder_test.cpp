// Pondering end to end: after its move the engine plays the reply it expects
// and searches on; the opponent's real move or a command decides what becomes
// of that search. The guess is read from the "(xxxx)" of the thinking lines.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/frontend_session.h"
#include "support/case_name.h"
#include "support/engine_cmd.h"
#include "support/engine_moves.h"

using kelvaris_test::EngineMove;
using kelvaris_test::EnginePipe;
using kelvaris_test::isThinking;
using kelvaris_test::engineArgv;
using kelvaris_test::REPLY_MS;
using kelvaris_test::TempDir;

namespace {

using Lines = std::vector<std::string>;

const std::regex kGuess(R"(^ *\d+ +-?\d+ +\d+ +\d+  \(([a-h][1-8][a-h][1-8][qrbn]?)\) )");
const std::regex kDivideLine(R"(^[a-h][1-8][a-h][1-8][qrbn]? \d+$)");
const char* const kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

bool hasGuess(const std::string& l) { return l.find('(') != std::string::npos; }
int depthOf(const std::string& l) {
    std::smatch m;
    return std::regex_search(l, m, kelvaris_test::thinkingLine()) ? std::stoi(m[1]) : -1;
}

class Engine {
public:
    Engine() : pipe(engineArgv(), dir.path()) {
        EXPECT_TRUE(pipe.started()) << pipe.error();
        pipe.send("xboard");
        auto r = pipe.expectLine("feature ", REPLY_MS);
        EXPECT_TRUE(r) << r.describe();
    }
    void send(const Lines& lines) {
        for (const auto& l : lines) pipe.send(l);
    }
    EngineMove awaitMove() { return kelvaris_test::awaitMove(pipe); }
    // Reads `n` lines that satisfy `want`; the other lines read on the way
    // are appended to `skipped`.
    Lines collect(const std::function<bool(const std::string&)>& want, size_t n, Lines* skipped) {
        Lines got;
        while (got.size() < n) {
            auto r = pipe.expectLine(want, REPLY_MS);
            if (skipped) skipped->insert(skipped->end(), r.skipped.begin(), r.skipped.end());
            if (!r) {
                ADD_FAILURE() << r.describe() << "\n" << pipe.transcript();
                break;
            }
            got.push_back(r.line);
        }
        return got;
    }
    // "perft" at depth 2 on whatever the engine takes as the game position.
    Lines perft2(Lines* skipped = nullptr) {
        send({"sd 2", "perft"});
        return collect([](const std::string& l) { return l.rfind("Depth: ", 0) == 0; }, 2, skipped);
    }
    void quit() {
        pipe.send("quit");
        EXPECT_EQ(pipe.waitExit(REPLY_MS), 0) << pipe.transcript();
        const Lines err = pipe.drainStderrFor(100);
        EXPECT_TRUE(err.empty()) << err.front();
    }

    TempDir dir;  // no book: the engine searches from the first move
    EnginePipe pipe;
};

// The position reached from `fen` (start position when empty) by `moves`,
// as an engine in force mode sees it: its perft 2 and, with `divide`, its
// divide 1 lines.
Lines oracle(const std::string& fen, const Lines& moves, bool divide = false) {
    Engine o;
    o.send({"force"});
    if (!fen.empty()) o.send({"setboard " + fen});
    o.send(moves);
    Lines out = o.perft2();
    if (divide && out.size() == 2) {
        const size_t n = std::stoul(out[0].substr(out[0].rfind(' ') + 1));
        o.send({"sd 1", "divide"});
        out = o.collect([](const std::string& l) { return std::regex_search(l, kDivideLine); }, n, nullptr);
    }
    o.quit();
    return out;
}

struct Ponder {
    std::string reply;  // the engine's answer to e2e4
    std::string guess;  // the white move it ponders on
};

// New game, pondering allowed, `seconds` a move; the engine answers 1.e4 and
// starts pondering. Returns once the first line of the ponder search is read.
Ponder startPondering(Engine& e, int seconds = 1) {
    Ponder p;
    e.send({"new", "hard", "st " + std::to_string(seconds), "post", "e2e4"});
    const EngineMove m = e.awaitMove();
    p.reply = m.move;
    for (const auto& l : m.thinking) EXPECT_FALSE(hasGuess(l)) << l;
    auto r = e.pipe.expectLine(
        [](const std::string& l) { return std::regex_search(l, kGuess); }, REPLY_MS,
        "a thinking line with the guess");
    EXPECT_TRUE(r) << r.describe() << "\n" << e.pipe.transcript();
    std::smatch g;
    if (r && std::regex_search(r.line, g, kGuess)) p.guess = g[1];
    EXPECT_EQ(depthOf(r.line), 1) << "the ponder search starts at depth 1";
    return p;
}

// A legal white move after 1.e4 and any black reply that is not `guess`.
std::string otherMove(const std::string& guess) { return guess == "a2a3" ? "h2h3" : "a2a3"; }

TEST(Ponder, HitContinuesTheSearchAsTheEnginesOwn) {
    Engine e;
    // The ponder search takes one waiting line per poll, so the hit is seen
    // some 200,000 nodes in; the budget, counted from the start of pondering,
    // must leave room for an iteration after that on a slow or emulated CPU.
    const Ponder p = startPondering(e, 3);
    ASSERT_FALSE(p.guess.empty());
    // The clock commands an interface sends before each move keep the
    // ponder search going; then the guessed move arrives.
    e.send({"time 6000", "otim 6000", p.guess});
    const EngineMove m = e.awaitMove();
    // One search from the start of pondering to the move: no new depth 1,
    // and once the guess has become the real move it is no longer shown.
    int last = 1;
    bool hit = false;
    for (const auto& l : m.thinking) {
        EXPECT_GT(depthOf(l), last) << "the search started again: " << l;
        last = depthOf(l);
        if (!hasGuess(l)) hit = true;
        EXPECT_FALSE(hit && hasGuess(l)) << "guess shown after the hit: " << l;
    }
    EXPECT_TRUE(hit) << "no thinking line after the hit\n" << e.pipe.transcript();
    // The board is the game: 1.e4 reply 2.guess move, and the engine
    // ponders again (perft waits for that search to be taken back).
    EXPECT_EQ(e.perft2(), oracle("", {"e2e4", p.reply, p.guess, m.move}));
    e.quit();
}

TEST(Ponder, MissPlaysTheRealMoveThenSearches) {
    Engine e;
    const Ponder p = startPondering(e);
    ASSERT_FALSE(p.guess.empty());
    const std::string played = otherMove(p.guess);
    e.send({played});
    const EngineMove m = e.awaitMove();
    ASSERT_FALSE(m.thinking.empty());
    // Lines before the miss was seen belong to the ponder search; the new
    // search starts at depth 1 and shows no guess.
    size_t i = 0;
    while (i < m.thinking.size() && hasGuess(m.thinking[i])) i++;
    ASSERT_LT(i, m.thinking.size()) << "no search after the miss";
    EXPECT_EQ(depthOf(m.thinking[i]), 1) << m.thinking[i];
    for (; i < m.thinking.size(); i++) EXPECT_FALSE(hasGuess(m.thinking[i])) << m.thinking[i];
    EXPECT_EQ(e.perft2(), oracle("", {"e2e4", p.reply, played, m.move}));
    e.quit();  // also: nothing on stderr, so the real move was not refused
}

// Commands sent during the ponder search, and the game position afterwards.
struct CommandCase {
    const char* name;
    Lines during;
    bool engineMoves;         // the engine searches afresh and moves
    const char* expectLine;   // a line the command must print, or nullptr
    const char* fen;          // where the game now starts ("" start position)
    // The game's moves since then, from the engine's first reply and its move
    // after the command.
    std::function<Lines(const std::string& reply, const std::string& again)> moves;
};

const std::vector<CommandCase> kCommandCases = {
    {"perft works on the game position", {}, false, nullptr, "",
     [](const std::string& r, const std::string&) { return Lines{"e2e4", r}; }},
    {"undo takes back the engine's move", {"undo"}, true, nullptr, "",
     [](const std::string&, const std::string& a) { return Lines{"e2e4", a}; }},
    {"remove takes back a move pair", {"remove"}, false, nullptr, "",
     [](const std::string&, const std::string&) { return Lines{}; }},
    {"new starts again", {"new"}, false, nullptr, "",
     [](const std::string&, const std::string&) { return Lines{}; }},
    {"setboard replaces the game", {std::string("setboard ") + kKiwipete}, false, nullptr, kKiwipete,
     [](const std::string&, const std::string&) { return Lines{}; }},
    {"refused setboard keeps the game", {"setboard 8/8/8/8/8/8/8/8 w - - 0 1"}, false,
     "tellusererror Illegal position", "",
     [](const std::string& r, const std::string&) { return Lines{"e2e4", r}; }},
    {"go makes the engine play white", {"go"}, true, nullptr, "",
     [](const std::string& r, const std::string& a) { return Lines{"e2e4", r, a}; }},
    // The miss is read again once the guess is taken back, as it was sent.
    {"an illegal move is quoted as sent", {"O-O"}, false, "Illegal move: O-O", "",
     [](const std::string& r, const std::string&) { return Lines{"e2e4", r}; }},
    {"move now is no move of the opponent", {"?"}, false, nullptr, "",
     [](const std::string& r, const std::string&) { return Lines{"e2e4", r}; }},
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class PonderCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(PonderCommand, ActsOnTheGamePosition) {
    const CommandCase& c = GetParam();
    Engine e;
    const Ponder p = startPondering(e);
    e.send(c.during);
    std::string again;
    if (c.engineMoves) {
        const EngineMove m = e.awaitMove();
        again = m.move;
        size_t i = 0;
        while (i < m.thinking.size() && hasGuess(m.thinking[i])) i++;
        ASSERT_LT(i, m.thinking.size()) << "the engine moved without searching";
        EXPECT_EQ(depthOf(m.thinking[i]), 1) << m.thinking[i];
    }
    if (c.expectLine) {
        auto r = e.pipe.expectLine(std::string(c.expectLine), REPLY_MS);
        EXPECT_TRUE(r) << r.describe();
    }
    EXPECT_EQ(e.perft2(), oracle(c.fen, c.moves(p.reply, again)));
    e.quit();
}

INSTANTIATE_TEST_SUITE_P(Cases, PonderCommand, ::testing::ValuesIn(kCommandCases),
                         [](const ::testing::TestParamInfo<CommandCase>& i) {
                             return kelvaris_test::caseName(i.param.name);
                         });

TEST(Ponder, DivideWorksOnTheGamePosition) {
    Engine e;
    const Ponder p = startPondering(e);
    const Lines want = oracle("", {"e2e4", p.reply}, true);
    ASSERT_FALSE(want.empty());
    e.send({"sd 1", "divide"});
    EXPECT_EQ(e.collect([](const std::string& l) { return std::regex_search(l, kDivideLine); }, want.size(),
                        nullptr),
              want);
    e.quit();
}

// While pondering, the hint is the guess, and the ponder search goes on:
// the guess is still a hit.
TEST(Ponder, HintNamesTheGuess) {
    Engine e;
    const Ponder p = startPondering(e, 3);
    ASSERT_FALSE(p.guess.empty());
    e.send({"hint"});
    auto r = e.pipe.expectLine(std::string("Hint: "), REPLY_MS);
    ASSERT_TRUE(r) << r.describe();
    EXPECT_EQ(r.line, "Hint: " + p.guess);
    for (const auto& l : r.skipped) EXPECT_TRUE(hasGuess(l)) << "the ponder search ended: " << l;
    e.send({p.guess});
    const EngineMove m = e.awaitMove();
    ASSERT_FALSE(m.thinking.empty());
    EXPECT_NE(depthOf(m.thinking.front()), 1) << "the search started again after the hint";
    e.quit();
}

TEST(Ponder, QuitEndsTheProcess) {
    Engine e;
    startPondering(e);
    e.pipe.send("quit");
    EXPECT_EQ(e.pipe.waitExit(REPLY_MS), 0);
}

// After "force" the engine plays neither side; after "easy" it plays its side
// but no longer ponders. Either way the guess is gone from the board.
TEST(Ponder, ForceAndEasyStopIt) {
    {
        SCOPED_TRACE("force");
        Engine e;
        const Ponder p = startPondering(e);
        e.send({"force"});
        EXPECT_EQ(e.perft2(), oracle("", {"e2e4", p.reply}));
        // Moves for both sides are taken, and nothing is pondered on.
        Lines between;
        const bool aFile = p.reply.find('a') != std::string::npos || p.guess.find("a6") != std::string::npos;
        const std::string black = aFile ? "h7h6" : "a7a6";
        e.send({p.guess, black});
        EXPECT_EQ(e.perft2(&between), oracle("", {"e2e4", p.reply, p.guess, black}));
        for (const auto& l : between) EXPECT_TRUE(!isThinking(l) && l.rfind("move", 0) != 0) << l;
        e.quit();
    }
    {
        SCOPED_TRACE("easy");
        Engine e;
        const Ponder p = startPondering(e);
        e.send({"easy", p.guess});
        const EngineMove m = e.awaitMove();
        size_t i = 0;
        while (i < m.thinking.size() && hasGuess(m.thinking[i])) i++;
        ASSERT_LT(i, m.thinking.size());
        EXPECT_EQ(depthOf(m.thinking[i]), 1) << "a ponder hit was taken after easy";
        // A ponder search would print its first lines before it reads perft.
        Lines between;
        EXPECT_EQ(e.perft2(&between), oracle("", {"e2e4", p.reply, p.guess, m.move}));
        for (const auto& l : between) EXPECT_FALSE(isThinking(l)) << l;
        e.quit();
    }
}

TEST(Ponder, NotWithoutHard) {
    Engine e;
    e.send({"new", "st 1", "e2e4"});
    const EngineMove m = e.awaitMove();
    Lines between;
    EXPECT_EQ(e.perft2(&between), oracle("", {"e2e4", m.move}));
    for (const auto& l : between) EXPECT_FALSE(isThinking(l)) << l;
    e.quit();
}

// Pondering waits while the book is in use. The engine first searches the
// position after 1.d4 itself (book off after setboard), so that a stale
// principal variation holds a legal guess; then the book plays that same
// reply from kelbook.pgn, and the guess must not be pondered.
TEST(Ponder, NotWhileTheBookIsInUse) {
    Engine e;
    e.send({"new", "sd 4", "setboard rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1"});
    const EngineMove first = e.awaitMove();
    ASSERT_FALSE(first.move.empty());
    e.dir.write("kelbook.pgn", "[Black \"Kelvaris\"]\n1.d2d4 " + first.move + " 2.c2c4 *\n");
    e.send({"new", "hard", "sd 4", "d2d4"});
    const EngineMove book = e.awaitMove();
    EXPECT_EQ(book.move, first.move);
    EXPECT_TRUE(book.thinking.empty()) << "not a book move";
    Lines between;
    EXPECT_EQ(e.perft2(&between), oracle("", {"d2d4", first.move}));
    for (const auto& l : between) EXPECT_FALSE(isThinking(l)) << l;
    // Out of the book, the engine ponders after its move.
    e.send({"sd 4", "c2c4"});
    const EngineMove searched = e.awaitMove();
    EXPECT_FALSE(searched.thinking.empty());
    auto r = e.pipe.expectLine([](const std::string& l) { return std::regex_search(l, kGuess); }, REPLY_MS,
                               "a ponder line");
    EXPECT_TRUE(r) << r.describe();
    e.quit();
}

// Black to move loses to Ra8 mate whatever it plays: the guess mates the
// engine, so it is taken back at once and nothing is pondered. (A ponder
// search from the mated position would print nothing either; what this
// checks is that the guess leaves the board and the real mate is announced.)
TEST(Ponder, GuessThatMatesIsTakenBack) {
    const char* const fen = "7k/8/6K1/1p6/8/8/8/R7 b - - 0 1";
    Engine e;
    e.send({"new", "hard", "sd 4", "post", "force", std::string("setboard ") + fen, "go"});
    const EngineMove m = e.awaitMove();
    ASSERT_FALSE(m.thinking.empty());
    EXPECT_NE(m.thinking.back().find(m.move + " a1a8 "), std::string::npos)
        << "the principal variation should end in the mate: " << m.thinking.back();
    Lines between;
    EXPECT_EQ(e.perft2(&between), oracle(fen, {m.move}));
    for (const auto& l : between) EXPECT_FALSE(isThinking(l)) << l;
    e.send({"a1a8"});
    auto r = e.pipe.expectLine("1-0 {White mates}", REPLY_MS);
    EXPECT_TRUE(r) << r.describe();
    e.quit();
}

// The n-th move (from 0) of a thinking line's principal variation, past a
// guess in parentheses.
std::string pvMove(const std::string& line, size_t n) {
    std::smatch m;
    if (!std::regex_search(line, m, kelvaris_test::thinkingLine())) return "";
    std::istringstream pvText(m.suffix().str());
    std::string move;
    while (pvText >> move)
        if (move[0] != '(' && n-- == 0) return move;
    return "";
}

// Played so that the engine's first move is ply 957 (White to move: ply 956)
// or ply 958 (Black to move: ply 957); the record's last ply is 959. The
// knights go back and forth from the set-up, then pawn moves leave the
// draw rules behind.
Lines nearTheEnd(bool blackToMove) {
    Lines moves;
    const char* const shuffle[] = {"c3b1", "b6c8", "b1c3", "c8b6"};
    for (int ply = 0; ply < 952; ply++) moves.push_back(shuffle[ply % 4]);
    for (const char* m : {"a2a4", "d7d6", "a4a5", "c7c6"}) moves.push_back(m);
    if (blackToMove) moves.push_back("h1g1");
    return moves;
}
// Sets the session's game up there, in force mode.
void playNearTheEnd(kelvaris_test::Session& s, bool blackToMove) {
    s.exchange({"new", "hard", "st 1", "post", "force", std::string("setboard ") + kKiwipete});
    s.exchange(nearTheEnd(blackToMove));
}

// After its move on ply 957 the engine ponders: the guess would be ply 958
// and the answer to a hit ply 959. The hit's line is read once: the next line
// the engine reads is the opponent's move after that answer, which the full
// record refuses.
TEST(Ponder, HitNearTheEndOfTheRecordIsAnsweredOnItsLastPlyAndReadOnce) {
    kelvaris_test::Session s;
    playNearTheEnd(s, false);
    s.pipe.send("go");
    kelvaris_test::awaitMove(s.pipe);
    auto r = s.pipe.expectLine([](const std::string& l) { return std::regex_search(l, kGuess); }, REPLY_MS,
                               "a thinking line with the guess");
    ASSERT_TRUE(r) << r.describe() << "\n" << s.pipe.transcript();
    std::smatch g;
    ASSERT_TRUE(std::regex_search(r.line, g, kGuess));
    const std::string guess = g[1];
    s.pipe.send(guess);
    const EngineMove answer = kelvaris_test::awaitMove(s.pipe);
    ASSERT_FALSE(answer.thinking.empty());
    const std::string reply = pvMove(answer.thinking.back(), 1);
    ASSERT_FALSE(reply.empty()) << answer.thinking.back();
    EXPECT_EQ(s.ask(reply), Lines{"Error (game record full): " + reply});
    EXPECT_EQ(s.stderrSoFar(), Lines{}) << "the guess was read a second time";
    // Three plies were played, no more.
    EXPECT_EQ(s.exchange({"force", "undo", "undo", "undo"}), Lines{});
    EXPECT_EQ(s.exchange({"sd 2", "perft"}), oracle(kKiwipete, nearTheEnd(false)));
}

// After its move on ply 958 there is no room for the answer to a hit: the
// engine does not ponder, the opponent's reply fills the record and the
// engine says it cannot move.
TEST(Ponder, NotWhenTheRecordHasNoRoomForTheAnswer) {
    kelvaris_test::Session s;
    playNearTheEnd(s, true);
    s.pipe.send("go");
    const EngineMove first = kelvaris_test::awaitMove(s.pipe);
    ASSERT_FALSE(first.thinking.empty());
    // The move a ponder search would have guessed, sent as the reply.
    const std::string reply = pvMove(first.thinking.back(), 1);
    ASSERT_FALSE(reply.empty()) << first.thinking.back();
    s.pipe.send(reply);
    auto r = s.pipe.expectLine(
        [](const std::string& l) { return l.rfind("move ", 0) == 0 || l.rfind("tellusererror", 0) == 0; },
        REPLY_MS, "the engine's answer");
    ASSERT_TRUE(r) << r.describe() << "\n" << s.pipe.transcript();
    EXPECT_EQ(r.line, "tellusererror Game record full") << s.pipe.transcript();
    for (const auto& l : r.skipped) EXPECT_FALSE(hasGuess(l)) << "pondered: " << l;
    EXPECT_EQ(s.exchange({"undo", "undo"}), Lines{});
    EXPECT_EQ(s.exchange({"sd 2", "perft"}), oracle(kKiwipete, nearTheEnd(true)));
    EXPECT_EQ(s.stderrSoFar(), Lines{});
}

}  // namespace
