// The xboard session's game moves and thinking lines: what execMove leaves
// in the game and prints, and how an iteration is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "game/adjudication.h"
#include "game/notation.h"
#include "movegen/generate.h"
#include "movegen/perft.h"
#include "xboard/game_state.h"
#include "xboard/session.h"

using namespace kelvaris_test;

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Reads a coordinate move for the side to move and plays it through
// execMove; -100 (and a failed test) when the text is not legal here.
int play(XboardSession& s, const char* text) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%s", text);
    const int m = parseMove(s.game.pos, buf, s.game.pos.onmove, 0);
    EXPECT_GT(m, 0) << text << " is not legal here";
    if (m <= 0) return -100;
    return execMove(s, static_cast<Move>(m));
}

TEST(ExecMove, AgesKillersClearsHistoryAndLeavesTheRepliesOnMove) {
    freshGame();
    XboardSession s(testGame(), testBook(), testSettings());
    markOrdering(s.game.ordering);
    ASSERT_EQ(play(s, "e2e4"), GAME_ON);
    const Ordering& o = s.game.ordering;
    for (int i = 0; i < 127; i++) EXPECT_EQ(o.killer[i], static_cast<Move>(1000 + i + 1)) << "killer " << i;
    EXPECT_EQ(o.killer[127], 1000u + 127);
    for (int i = 0; i < 4096; i++) ASSERT_EQ(o.history[i], 0) << "history " << i;

    // Black is on move with its twenty replies.
    Move list[MAX_MOVES];
    const int listed = generateLegal(s.game.pos, s.game.pos.onmove, list);
    for (int i = 0; i < listed; i++) EXPECT_EQ(ONMV(list[i]), BLACK);
    EXPECT_EQ(listed, 20);
    EXPECT_EQ(static_cast<uint64_t>(listed), perft(s.game.pos, s.game.pos.onmove, 1, 0));

    // A checking move leaves the evasions only: Kxd8 and Kf7.
    ASSERT_EQ(_parse_fen(s.game.pos, "4k3/8/8/8/8/8/8/3QK3 w - - 0 1"), FEN_OK);
    ASSERT_EQ(play(s, "d1d8"), GAME_ON);
    std::vector<std::string> evasions;
    const int n = generateLegal(s.game.pos, s.game.pos.onmove, list);
    for (int i = 0; i < n; i++) evasions.push_back(moveText(list[i]));
    std::sort(evasions.begin(), evasions.end());
    EXPECT_EQ(evasions, (std::vector<std::string>{"e8d8", "e8f7"}));
}

TEST(ExecMove, GameEndsAreAnnouncedOnTheRightMove) {
    const struct {
        const char* name;
        const char* fen;
        std::vector<const char*> moves;
        int code;          // of the last move; every earlier move must return GAME_ON
        const char* line;  // everything printed during the sequence
    } cases[] = {
        {"fool's mate", START, {"f2f3", "e7e5", "g2g4", "d8h4"}, GAME_BLACK_MATES, "0-1 {Black mates}\n"},
        {"stalemate", "k7/8/8/1Q6/8/8/8/7K w - - 0 1", {"b5b6"}, GAME_STALEMATE, "1/2-1/2 {Stalemate}\n"},
        {"third occurrence of the start position", START,
         {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"}, GAME_REPETITION,
         "1/2-1/2 {Draw by Repetition}\n"},
        {"hundredth quiet ply", "4k3/8/8/8/8/8/8/R3K3 w - - 99 80", {"a1a2"}, GAME_FIFTY,
         "1/2-1/2 {Draw by Fifty Move Rule}\n"},
        {"capture leaving king and knight", "4k3/8/8/8/8/8/3r4/3NK3 w - - 30 40", {"e1d2"}, GAME_MATERIAL,
         "1/2-1/2 {Insufficient material}\n"},
        {"capture leaving a minor piece each", "4k3/8/8/8/8/5b2/3r4/3NK3 w - - 30 40", {"e1d2"}, GAME_ON, ""},
    };
    freshGame();
    XboardSession s(testGame(), testBook(), testSettings());
    for (const auto& c : cases) {
        ASSERT_EQ(_parse_fen(s.game.pos, c.fen), FEN_OK);
        testing::internal::CaptureStdout();
        std::vector<int> codes;
        for (const char* m : c.moves) codes.push_back(play(s, m));
        const std::string out = testing::internal::GetCapturedStdout();
        std::vector<int> wanted(c.moves.size(), GAME_ON);
        wanted.back() = c.code;
        EXPECT_EQ(codes, wanted) << c.name;
        EXPECT_EQ(out, c.line) << c.name;
    }
}

TEST(ExecMove, MovesAfterAnAnnouncedEndAreJudgedAgain) {
    // Nothing marks the game as over: a further repetition is announced
    // again, and a move that leaves the repetition is not.
    freshGame();
    XboardSession s(testGame(), testBook(), testSettings());
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"}) ASSERT_EQ(play(s, m), GAME_ON);
    testing::internal::CaptureStdout();
    EXPECT_EQ(play(s, "f6g8"), GAME_REPETITION);
    EXPECT_EQ(play(s, "g1f3"), GAME_REPETITION);
    EXPECT_EQ(play(s, "e7e5"), GAME_ON);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "1/2-1/2 {Draw by Repetition}\n1/2-1/2 {Draw by Repetition}\n");
}

TEST(ExecMove, TheGameLeavesTheBookGamesItNoLongerFollows) {
    freshGame("[White \"Kelvaris\"]\n1. e4 e5 2. Nf3 *\n[White \"Kelvaris\"]\n1. d4 d5 2. c4 *\n"
              "[Black \"Kelvaris\"]\n1. e4 c5 *\n");
    XboardSession s(testGame(), testBook(), testSettings());
    ASSERT_EQ(s.game.book.bkcount[WHITE], 2);
    ASSERT_EQ(s.game.book.bkcount[BLACK], 1);
    ASSERT_EQ(play(s, "e2e4"), GAME_ON);
    EXPECT_EQ(s.game.book.bkcount[WHITE], 1) << "1. d4 is left";
    EXPECT_EQ(s.game.book.bkcount[BLACK], 1);
    ASSERT_EQ(play(s, "e7e5"), GAME_ON);
    EXPECT_EQ(s.game.book.bkcount[WHITE], 1);
    EXPECT_EQ(s.game.book.bkcount[BLACK], 0) << "the game went 1...e5, not 1...c5";
    EXPECT_EQ(testBook().fresh.bkcount[WHITE], 2) << "the book as learnt stays whole";
    EXPECT_EQ(s.game.learnt, &testBook());
}

// The thinking line: depth, score, centiseconds, nodes, then the line, with
// the guessed move first in parentheses while pondering.
TEST(IterationReport, PrincipalVariationWithAndWithoutPonderMove) {
    freshGame();
    XboardSession s(testGame(), testBook(), testSettings());
    const Move e2e4 = makeMove(sq("e2"), sq("e4"), 0, PAWN, WHITE, 0);
    const Move e7e5 = makeMove(sq("e7"), sq("e5"), 0, PAWN, BLACK, 0);
    const Move g1f3 = makeMove(sq("g1"), sq("f3"), 0, KNIGHT, WHITE, 0);
    const Move b8c6 = makeMove(sq("b8"), sq("c6"), 0, KNIGHT, BLACK, 0);
    SearchThread& t = pos;
    t.iter = 5;
    t.value[5] = -17;
    t.nodes = 1000;
    t.qnodes = 234;
    // The line with its node count (of every search thread) cut out.
    auto report = [&](int elapsed) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(s.iterationReport(t, elapsed), 0);
        const std::string line = testing::internal::GetCapturedStdout();
        std::smatch m;
        if (!std::regex_match(line, m, std::regex("( *-?\\d+ +-?\\d+ +-?\\d+) +\\d+(  [^\n]*\n)"))) return line;
        return m[1].str() + " N" + m[2].str();
    };
    t.pv[0][0] = e2e4;
    t.pv[0][1] = e7e5;
    t.pv[0][2] = g1f3;
    t.pv[0][3] = b8c6;  // past pvlength: must not be printed
    t.pvlength[0] = 3;
    s.pon = 0;
    EXPECT_EQ(report(1234), " 5   -17    123 N  e2e4 e7e5 g1f3 \n");

    t.pv[0][0] = g1f3;
    t.pv[0][1] = b8c6;
    t.pvlength[0] = 2;
    s.pon = e7e5;
    EXPECT_EQ(report(1234), " 5   -17    123 N  (e7e5) g1f3 b8c6 \n");

    t.pvlength[0] = 0;
    EXPECT_EQ(report(1234), " 5   -17    123 N  (e7e5) \n");
    s.pon = 0;
    EXPECT_EQ(report(1234), " 5   -17    123 N  \n");

    s.post = 0;
    EXPECT_EQ(report(1234), "") << "nopost: no thinking output";
}

}  // namespace
