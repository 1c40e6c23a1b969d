// The game record: what execMove leaves behind, how games end, take-backs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/game.h"
#include "frontend/notation.h"
#include "movegen/generate.h"
#include "movegen/perft.h"
#include "search/ordering.h"
#include "support/engine_setup.h"

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Reads a coordinate move for the side to move and plays it; fails the test
// when the text is not legal here.
int play(const char* text) {
    char buf[16];
    std::strcpy(buf, text);
    const int m = parseMove(buf, onmove, 0);
    EXPECT_GT(m, 0) << text << " is not legal here";
    if (m <= 0) return -100;
    return execMove(static_cast<Move>(m));
}

TEST(ExecMove, StoresTheKeyOfTheSameBoardSetUpFromText) {
    // The key stored after a move must equal the key a set-up of the
    // resulting position stores, or repetitions across a set-up are missed.
    struct Case {
        const char* before;
        const char* move;
        const char* after;
    };
    const Case cases[] = {
        {START, "g1f3", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1"},
        {START, "e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {"rnbqkbnr/pppppppp/8/4P3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", "d7d5",
         "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1", "4k2r/8/8/8/8/8/8/r3K2R w Kk - 0 2"},
    };
    for (const Case& c : cases) {
        setPosition(c.after);
        const u64 wanted = hstack[plyIndex()];
        const BoardSnapshot board = snapshot();
        setPosition(c.before);
        hstack[plyIndex() + 1] = 0;  // whatever stands there must be written anew
        ASSERT_EQ(play(c.move), GAME_ON) << c.move;
        EXPECT_EQ(hstack[plyIndex()], wanted) << c.before << " + " << c.move;
        BoardSnapshot played = snapshot();
        // The set-up numbers its plies from the full-move number; the
        // halfmove field must agree.
        played.count = (played.count & ~PLY_MASK) | (board.count & PLY_MASK);
        EXPECT_TRUE(played == board) << c.before << " + " << c.move;
    }
}

TEST(ExecMove, AgesKillersClearsHistoryAndListsTheReplies) {
    setPosition(START);
    for (int i = 0; i < 128; i++) killer[i] = 1000 + i;
    for (int i = 0; i < 4096; i++) history[i] = i % 7 + 1;
    ASSERT_EQ(play("e2e4"), GAME_ON);
    for (int i = 0; i < 127; i++) EXPECT_EQ(killer[i], static_cast<Move>(1000 + i + 1)) << "killer " << i;
    EXPECT_EQ(killer[127], 1000u + 127);
    for (int i = 0; i < 4096; i++) ASSERT_EQ(history[i], 0) << "history " << i;

    // Black's replies sit in the ply-0 list (perft below uses deeper slots
    // too, so read the list first).
    const int listed = movenum[0];
    for (int i = 0; i < listed; i++) EXPECT_EQ(ONMV(movelist[0][i]), BLACK);
    EXPECT_EQ(listed, 20);
    EXPECT_EQ(static_cast<uint64_t>(listed), perft(onmove, 1, 0));

    // A checking move leaves the evasions only: Kxd8 and Kf7.
    setPosition("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    ASSERT_EQ(play("d1d8"), GAME_ON);
    std::vector<std::string> evasions;
    for (int i = 0; i < movenum[0]; i++) evasions.push_back(moveText(movelist[0][i]));
    std::sort(evasions.begin(), evasions.end());
    EXPECT_EQ(evasions, (std::vector<std::string>{"e8d8", "e8f7"}));
}

struct EndCase {
    const char* name;
    const char* fen;
    std::vector<const char*> moves;
    int code;          // of the last move; every earlier move must return GAME_ON
    const char* line;  // everything printed during the sequence
};

const EndCase kEnds[] = {
    {"fool's mate", START, {"f2f3", "e7e5", "g2g4", "d8h4"}, GAME_BLACK_MATES, "0-1 {Black mates}\n"},
    {"scholar's mate", START, {"e2e4", "e7e5", "d1h5", "b8c6", "f1c4", "g8f6", "h5f7"}, GAME_WHITE_MATES,
     "1-0 {White mates}\n"},
    {"stalemate", "k7/8/8/1Q6/8/8/8/7K w - - 0 1", {"b5b6"}, GAME_STALEMATE, "1/2-1/2 {Stalemate}\n"},
    {"third occurrence of the start position", START,
     {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"}, GAME_REPETITION,
     "1/2-1/2 {Draw by Repetition}\n"},
    {"the double step's en-passant state keeps its position apart", START,
     {"e2e4", "b8c6", "g1f3", "c6b8", "f3g1", "b8c6", "g1f3", "c6b8", "f3g1", "b8c6"}, GAME_REPETITION,
     "1/2-1/2 {Draw by Repetition}\n"},
    {"hundredth quiet ply", "4k3/8/8/8/8/8/8/R3K3 w - - 99 80", {"a1a2"}, GAME_FIFTY,
     "1/2-1/2 {Draw by Fifty Move Rule}\n"},
    {"mate on the hundredth ply is a mate", "7k/8/6K1/8/8/8/8/R7 w - - 99 80", {"a1a8"}, GAME_WHITE_MATES,
     "1-0 {White mates}\n"},
    {"capture leaving king and knight", "4k3/8/8/8/8/8/3r4/3NK3 w - - 30 40", {"e1d2"}, GAME_MATERIAL,
     "1/2-1/2 {Insufficient material}\n"},
    // A knight against a bishop can still mate (with help): no claim.
    {"capture leaving a minor piece each", "4k3/8/8/8/8/5b2/3r4/3NK3 w - - 30 40", {"e1d2"}, GAME_ON, ""},
    {"capture leaving bishops on one colour", "4k3/8/8/8/8/5b2/3r4/3BK3 w - - 30 40", {"e1d2"}, GAME_MATERIAL,
     "1/2-1/2 {Insufficient material}\n"},
    {"bare minors set up long after the last capture", "4k3/8/8/8/8/8/8/3NK3 w - - 10 40", {"e1f1"}, GAME_ON, ""},
    {"rook left after the capture", "4k3/8/8/8/8/8/3r4/R2NK3 w - - 30 40", {"e1d2"}, GAME_ON, ""},
};

// Insufficient material is claimed only where no legal sequence of moves
// can mate; the first five are endings xboard refused as false claims.
TEST(MateImpossible, OnlyWhereNoSequenceOfMovesCanMate) {
    const struct {
        const char* fen;
        bool impossible;
    } cases[] = {
        {"8/3Kn3/8/2k5/8/8/B7/8 w - - 0 1", false},      // bishop against knight
        {"7N/8/8/2K1b3/8/8/4k3/8 b - - 0 1", false},     // knight against bishop
        {"8/8/8/3b4/3B4/8/4k3/6K1 w - - 0 1", false},    // bishops on opposite colours
        {"8/5k2/8/5n2/3N4/3K4/8/8 b - - 0 1", false},    // knight against knight
        {"8/4k3/8/8/5n2/8/3K4/5B2 b - - 0 1", false},    // bishop against knight
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},         // bare kings
        {"4k3/8/8/8/8/8/8/3BK3 w - - 0 1", true},        // bishop against a bare king
        {"4k3/8/8/8/8/8/8/3NK3 b - - 0 1", true},        // knight against a bare king
        {"3nk3/8/8/8/8/8/8/4K3 w - - 0 1", true},        // black knight against a bare king
        {"2b1k3/8/8/8/8/8/8/3BK3 w - - 0 1", true},      // bishops on light squares
        {"4k3/8/8/8/8/8/1b6/B3K3 w - - 0 1", true},      // bishops on dark squares
        {"3bk3/8/8/8/8/8/8/3BK3 w - - 0 1", false},      // light against dark
        {"4k3/8/8/8/8/8/8/2NNK3 w - - 0 1", false},      // two knights
        {"4k3/8/8/8/8/8/8/2BBK3 w - - 0 1", false},      // two bishops of one side
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},      // a pawn
    };
    for (const auto& c : cases) {
        setPosition(c.fen);
        EXPECT_EQ(mateImpossible(), c.impossible) << c.fen;
    }
}

TEST(ExecMove, GameEndsAreAnnouncedOnTheRightMove) {
    for (const EndCase& c : kEnds) {
        setPosition(c.fen);
        testing::internal::CaptureStdout();
        std::vector<int> codes;
        for (const char* m : c.moves) codes.push_back(play(m));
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
    setPosition(START);
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"}) ASSERT_EQ(play(m), GAME_ON);
    testing::internal::CaptureStdout();
    EXPECT_EQ(play("f6g8"), GAME_REPETITION);
    EXPECT_EQ(play("g1f3"), GAME_REPETITION);
    EXPECT_EQ(play("e7e5"), GAME_ON);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "1/2-1/2 {Draw by Repetition}\n1/2-1/2 {Draw by Repetition}\n");
}

TEST(Undo, RestoresEveryPositionOfTheRecord) {
    // Each line mixes the moves whose take-back restores the most: double
    // steps (en passant), captures (material), castling and rook moves
    // (rights), promotions and an en-passant capture.
    struct Line {
        const char* fen;
        std::vector<const char*> moves;
    };
    const Line lines[] = {
        {START, {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "g8f6", "e1g1", "f6e4", "f1e1", "e4d6", "b5c6"}},
        {"r3k2r/1P6/8/3pP3/8/8/6p1/R3K2R w KQkq d6 0 30",
         {"e5d6", "e8g8", "e1c1", "g2h1q", "c1b2", "f8f7", "b7a8q"}},
        // Thirty-two quiet plies past the fifty-move mark: the halfmove
        // counter must survive the undo record, which keeps 7 bits of it.
        {"4k3/8/8/8/8/8/8/4K1N1 w - - 100 60", {}},
    };
    for (Line l : lines) {
        if (l.moves.empty())
            for (int i = 0; i < 8; i++)
                for (const char* m : {"g1f3", "e8d8", "f3g1", "d8e8"}) l.moves.push_back(m);
        setPosition(l.fen);
        std::vector<BoardSnapshot> before;
        for (const char* m : l.moves) {
            before.push_back(snapshot());
            ASSERT_NE(play(m), -100) << m;
        }
        for (size_t i = l.moves.size(); i-- > 0;) {
            ASSERT_TRUE(canUndo(1));
            undo();
            EXPECT_TRUE(snapshot() == before[i]) << "after taking back " << l.moves[i] << " of " << l.fen;
        }
        EXPECT_FALSE(canUndo(1)) << "the set-up position is the first of the record";
    }
}

TEST(Undo, TakeBacksStopAtTheSetUpPosition) {
    setPosition("4k3/8/8/8/8/8/8/R3K3 w Q - 0 20");
    EXPECT_FALSE(canUndo(1));
    ASSERT_EQ(play("a1a5"), GAME_ON);
    EXPECT_TRUE(canUndo(1));
    EXPECT_FALSE(canUndo(2));
    ASSERT_EQ(play("e8d7"), GAME_ON);
    EXPECT_TRUE(canUndo(2));
    EXPECT_FALSE(canUndo(3));
}

TEST(GameRecord, FullOnlyAtTheLastPly) {
    // Full move 480 with white to move is ply index 958, one below the limit.
    setPosition("4k3/8/8/8/8/8/8/R3K3 w - - 0 480");
    ASSERT_EQ(plyIndex(), MAX_GAME_PLY - 1);
    EXPECT_FALSE(gameRecordFull());
    ASSERT_EQ(play("a1a2"), GAME_ON);
    EXPECT_TRUE(gameRecordFull());
    undo();
    EXPECT_FALSE(gameRecordFull());
}

}  // namespace
