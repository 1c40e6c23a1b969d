// "position" lines applied in the process: the move texts a line may hold, a
// refused line leaving the whole game as it was, a line that continues the
// game on the board, and a game longer than the record rebased without
// losing the positions the repetition rule still needs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/record.h"
#include "uci/position.h"
#include "uci/session.h"
#include "xboard/game_state.h"

using namespace kelvaris_test;

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

UciSession& session() {
    static UciSession u(testGame(), testBook(), testSettings());
    return u;
}

// The text after "position", as the loop hands it over.
int apply(const std::string& args, std::string* printed = nullptr) {
    std::vector<char> buf(args.begin(), args.end());
    buf.push_back(0);
    testing::internal::CaptureStdout();
    const int r = uciPosition(session(), buf.data());
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
    return r;
}

std::string shuffles(int plies) {
    static const char* const cycle[] = {" g1f3", " g8f6", " f3g1", " f6g8"};
    std::string s;
    for (int i = 0; i < plies; i++) s += cycle[i % 4];
    return s;
}

// The board of the game against one set up from the FEN, the ply index apart.
::testing::AssertionResult boardIs(const char* fen) {
    setPosition(fen);
    BoardSnapshot got = snapshot(testGame().pos), want = snapshot(pos);
    got.count = (got.count & ~PLY_MASK) | (want.count & PLY_MASK);
    if (got == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the game's board is not " << fen;
}

const std::string kBook = "[White \"Kelvaris\"]\n1. e4 e5 2. Nf3 Nc6 3. Bb5 *\n[Black \"Kelvaris\"]\n1. d4 d5 *\n";

class UciPosition : public ::testing::Test {
protected:
    void SetUp() override { freshGame(kBook); }
};

TEST_F(UciPosition, OnlyCoordinateMovesAreMoves) {
    const char* const PROMOTION = "fen 3r3k/4P3/8/8/8/8/8/K7 w - - 0 1";
    const char* const CASTLING = "fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const struct {
        std::string line;
        int result;
        const char* board;  // after an accepted line
    } cases[] = {
        {"startpos moves e2e4", POSITION_SET, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {"startpos moves g1f3 b8c6", POSITION_SET,
         "r1bqkbnr/pppppppp/2n5/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 2 2"},
        {"startpos moves e4", POSITION_ILLEGAL_MOVE, nullptr},
        {"startpos moves Nf3", POSITION_ILLEGAL_MOVE, nullptr},
        {"startpos moves Ng1f3", POSITION_ILLEGAL_MOVE, nullptr},
        {"startpos moves e2-e4", POSITION_ILLEGAL_MOVE, nullptr},
        {"startpos moves E2E4", POSITION_ILLEGAL_MOVE, nullptr},
        {"startpos moves e2e4xyz", POSITION_ILLEGAL_MOVE, nullptr},
        {"startpos moves e2e4q", POSITION_ILLEGAL_MOVE, nullptr},
        {"startpos moves e2e4 e5", POSITION_ILLEGAL_MOVE, nullptr},
        {"startpos moves e7e5", POSITION_ILLEGAL_MOVE, nullptr},
        {std::string(PROMOTION) + " moves e7e8q", POSITION_SET, "3rQ2k/8/8/8/8/8/8/K7 b - - 0 1"},
        {std::string(PROMOTION) + " moves e7d8n", POSITION_SET, "3N3k/8/8/8/8/8/8/K7 b - - 0 1"},
        {std::string(PROMOTION) + " moves e7e8", POSITION_ILLEGAL_MOVE, nullptr},
        {std::string(PROMOTION) + " moves e7e8Q", POSITION_ILLEGAL_MOVE, nullptr},
        {std::string(PROMOTION) + " moves e8=Q", POSITION_ILLEGAL_MOVE, nullptr},
        {std::string(PROMOTION) + " moves e7e8k", POSITION_ILLEGAL_MOVE, nullptr},
        {std::string(CASTLING) + " moves e1g1", POSITION_SET, "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1"},
        {std::string(CASTLING) + " moves e1c1 e8g8", POSITION_SET, "r4rk1/8/8/8/8/8/8/2KR3R w - - 2 2"},
        {std::string(CASTLING) + " moves O-O", POSITION_ILLEGAL_MOVE, nullptr},
        {std::string(CASTLING) + " moves e1h1", POSITION_ILLEGAL_MOVE, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(apply("startpos moves d2d4 d7d5"), POSITION_SET);
        static Game before;
        before = testGame();
        std::string printed;
        EXPECT_EQ(apply(c.line, &printed), c.result);
        if (c.result == POSITION_SET) {
            EXPECT_EQ(printed, "");
            EXPECT_TRUE(boardIs(c.board));
        } else {
            EXPECT_EQ(printed.rfind("info string illegal move ", 0), 0u) << printed;
            EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "one line: " << printed;
            EXPECT_EQ(gameDifference(testGame(), before), "");
        }
    }
}

TEST_F(UciPosition, RefusedLineLeavesTheWholeGameAsItWas) {
    ASSERT_EQ(apply("startpos moves e2e4 e7e5 g1f3"), POSITION_SET);
    ASSERT_EQ(testGame().book.bkcount[WHITE], 1) << "the game follows the book";
    markOrdering(testGame().ordering);
    static Game before;
    before = testGame();

    const struct {
        std::string line;
        int result;
    } cases[] = {
        // Three new moves are played (and track the book and age the
        // ordering memory) before the fourth is found illegal.
        {"startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 c4c5", POSITION_ILLEGAL_MOVE},
        // From the start: the game is set up again before its second move fails.
        {"startpos moves d2d4 zz", POSITION_ILLEGAL_MOVE},
        {"fen 4k3/8/8/8/8/8/8/R3K3 w Q - 0 1 moves a1a8 e8d7 a8a9", POSITION_ILLEGAL_MOVE},
        {"fen 8/8/8/8/8/8/8/8 w - - 0 1 moves e2e4", POSITION_BAD_FEN},
        {"fen 4k2R/8/8/8/8/8/8/4K3 w - - 0 1", POSITION_BAD_FEN},  // the side not to move in check
        {"fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1", POSITION_BAD_FEN},
        {"fen", POSITION_BAD_FEN},
        {"fen moves e2e4", POSITION_BAD_FEN},
        {"fen " + std::string(300, 'p') + " w - - 0 1", POSITION_BAD_FEN},
        {"", POSITION_NO_BASE},
        {"moves e2e4", POSITION_NO_BASE},
        {"start moves e2e4", POSITION_NO_BASE},
    };
    for (const auto& c : cases) {
        std::string printed;
        EXPECT_EQ(apply(c.line, &printed), c.result) << c.line;
        EXPECT_EQ(printed.rfind("info string ", 0), 0u) << c.line << ": " << printed;
        EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "one line: " << printed;
        EXPECT_EQ(gameDifference(testGame(), before), "") << c.line;
    }
    // The refused lines left no trace: the same game goes on move by move.
    ASSERT_EQ(apply("startpos moves e2e4 e7e5 g1f3 b8c6"), POSITION_SET);
    EXPECT_TRUE(boardIs("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"));
    EXPECT_EQ(testGame().ordering.killer[0], before.ordering.killer[1]) << "one more move aged the killers once";
}

TEST_F(UciPosition, ARefusedLineKeepsTheLineTheGameCameFrom) {
    ASSERT_EQ(apply("startpos moves e2e4"), POSITION_SET);
    ASSERT_EQ(apply("startpos moves d2d4 zz"), POSITION_ILLEGAL_MOVE);
    EXPECT_STREQ(testGame().line.base, "startpos");
    EXPECT_EQ(std::string(testGame().line.moves, testGame().line.movesLength), "e2e4 ");
    EXPECT_TRUE(boardIs("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
    ASSERT_EQ(apply("startpos"), POSITION_SET);
    EXPECT_TRUE(boardIs(START));
    EXPECT_EQ(plyIndex(testGame().pos), 0);
    EXPECT_EQ(testGame().line.movesLength, 0u);
    EXPECT_EQ(testGame().book.bkcount[WHITE], 1) << "the start position follows the whole book again";
    EXPECT_EQ(testGame().book.bkcount[BLACK], 1);
}

// GUIs send the whole game before every move: only the moves not yet on the
// board are played, so the ordering memory ages once per move of the game.
TEST_F(UciPosition, ALineThatContinuesTheGamePlaysOnlyItsNewMoves) {
    ASSERT_EQ(apply("startpos moves e2e4"), POSITION_SET);
    markOrdering(testGame().ordering);
    ASSERT_EQ(apply("startpos moves e2e4 e7e5"), POSITION_SET);
    EXPECT_EQ(testGame().ordering.killer[0], 1001u) << "aged by one move";
    EXPECT_EQ(plyIndex(testGame().pos), 2);
    EXPECT_TRUE(canUndo(testGame().pos, 2)) << "the record holds both moves";

    // Another line from the same base is played from the start.
    markOrdering(testGame().ordering);
    ASSERT_EQ(apply("startpos moves d2d4 d7d5"), POSITION_SET);
    EXPECT_EQ(testGame().ordering.killer[0], 1002u) << "aged by the two moves of the new line";
    EXPECT_TRUE(boardIs("rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq d6 0 2"));
    // A line that repeats the moves from another base is a new game too.
    ASSERT_EQ(apply("fen " + std::string(START) + " moves d2d4 d7d5"), POSITION_SET);
    EXPECT_EQ(testGame().book.book, 0) << "a game from a FEN leaves the book";
    EXPECT_TRUE(canUndo(testGame().pos, 2));
    EXPECT_FALSE(canUndo(testGame().pos, 3));
}

TEST_F(UciPosition, LongGameIsRebasedKeepingItsRepetitions) {
    // Knight moves up to ply 944, two pawn moves, then six more rounds of the
    // knights: the position after the pawn moves comes back six times, the
    // last three after the record ran full at ply 959.
    const std::string line = "startpos moves" + shuffles(944) + " e2e3 e7e6" + shuffles(24);
    ASSERT_EQ(apply(line), POSITION_SET);
    const Position& p = testGame().pos;
    EXPECT_LT(plyIndex(p), MAX_GAME_PLY);
    EXPECT_EQ(plyIndex(p) % 2, 0) << "white to move at an even ply";
    EXPECT_EQ(halfmoves(p), 24);
    EXPECT_EQ(isDraw(p, repetitionKey(p, p.onmove), 6), DRAW_REPETITION);
    EXPECT_EQ(isDraw(p, repetitionKey(p, p.onmove), 7), DRAW_NONE);
    EXPECT_TRUE(boardIs("rnbqkbnr/pppp1ppp/4p3/8/8/4P3/PPPP1PPP/RNBQKBNR w KQkq - 24 1"));
    // Grown past the record again and again, it stays inside the tables.
    for (int n = 1000; n <= 4000; n += 1000) ASSERT_EQ(apply("startpos moves" + shuffles(n)), POSITION_SET) << n;
    EXPECT_LT(plyIndex(testGame().pos), MAX_GAME_PLY);
    EXPECT_EQ(positionProblem(testGame().pos), nullptr);
}

}  // namespace
