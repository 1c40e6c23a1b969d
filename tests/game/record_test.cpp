// The game record: what playMove leaves behind, take-backs, the full record
// and its rebase.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/adjudication.h"
#include "game/notation.h"
#include "game/record.h"
#include "support/engine_setup.h"

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Reads a coordinate move for the side to move and plays it as a game move;
// false (and a failed test) when the text is not legal here.
bool play(const char* text) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%s", text);
    const int m = parseMove(pos, buf, pos.onmove, 0);
    EXPECT_GT(m, 0) << text << " is not legal here";
    if (m <= 0) return false;
    playMove(pos, static_cast<Move>(m));
    return true;
}

void setPositionAtPly(const char* fen, int ply) {
    setPosition(fen);
    startRecordAt(pos, ply);
}

TEST(PlayMove, StoresTheKeyOfTheSameBoardSetUpFromText) {
    // The key stored after a move must equal the key a set-up of the
    // resulting position stores, or repetitions across a set-up are missed.
    struct Case {
        const char* before;
        const char* move;
        const char* after;
        bool chess960 = false;
    };
    const Case cases[] = {
        {START, "g1f3", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1"},
        {START, "e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
        {"rnbqkbnr/pppppppp/8/4P3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", "d7d5",
         "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1", "4k2r/8/8/8/8/8/8/r3K2R w Kk - 0 2"},
        // Chess960: the rights lost with the castling and with a rook taken
        // no longer count their rooks' squares; those held still do.
        {"1r1k2r1/6p1/8/8/8/8/6P1/1R1K2R1 w GBgb - 0 1", "d1g1", "1r1k2r1/6p1/8/8/8/8/6P1/1R3RK1 b gb - 1 1", true},
        {"1r1k2r1/6p1/8/8/8/8/6P1/1R1K2R1 w GBgb - 0 1", "b1b8", "1R1k2r1/6p1/8/8/8/8/6P1/3K2R1 b Gg - 0 1", true},
        {"1r1k2r1/6p1/8/8/8/8/6P1/1R1K2R1 w GBgb - 0 1", "O-O-O", "1r1k2r1/6p1/8/8/8/8/6P1/2KR2R1 b gb - 1 1", true},
    };
    for (const Case& c : cases) {
        setPosition(c.after, c.chess960);
        const u64 wanted = pos.hstack[plyIndex(pos)];
        const BoardSnapshot board = snapshot();
        setPosition(c.before, c.chess960);
        pos.hstack[plyIndex(pos) + 1] = 0;  // whatever stands there must be written anew
        ASSERT_TRUE(play(c.move)) << c.move;
        EXPECT_EQ(pos.hstack[plyIndex(pos)], wanted) << c.before << " + " << c.move;
        BoardSnapshot played = snapshot();
        // The set-up starts its record afresh; the halfmove field must agree.
        played.count = (played.count & ~PLY_MASK) | (board.count & PLY_MASK);
        EXPECT_TRUE(played == board) << c.before << " + " << c.move;
    }
}

TEST(Undo, RestoresEveryPositionOfTheRecord) {
    // Each line mixes the moves whose take-back restores the most: double
    // steps (en passant), captures (material), castling and rook moves
    // (rights), promotions and an en-passant capture.
    struct Line {
        const char* fen;
        std::vector<const char*> moves;
        bool chess960 = false;
    };
    const Line lines[] = {
        {START, {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "g8f6", "e1g1", "f6e4", "f1e1", "e4d6", "b5c6"}},
        {"r3k2r/1P6/8/3pP3/8/8/6p1/R3K2R w KQkq d6 0 30",
         {"e5d6", "e8g8", "e1c1", "g2h1q", "c1b2", "f8f7", "b7a8q"}},
        // Thirty-two quiet plies past the fifty-move mark: the halfmove
        // counter must survive the undo record, which keeps 7 bits of it.
        {"4k3/8/8/8/8/8/8/4K1N1 w - - 100 60", {}},
        // Chess960: the king swapping with its rook, a king that stays, and
        // a rook move and a capture that each take one right.
        {"1r3kr1/5pp1/8/8/8/8/5PP1/1R3KR1 w GBgb - 0 1", {"f1g1", "f8g8", "b1b8", "f8b8"}, true},
        {"1r3kr1/5pp1/8/8/8/8/5PP1/1R3KR1 w GBgb - 0 1", {"b1b8", "f8e7", "g1h1", "e7e6"}, true},
    };
    for (Line l : lines) {
        if (l.moves.empty())
            for (int i = 0; i < 8; i++)
                for (const char* m : {"g1f3", "e8d8", "f3g1", "d8e8"}) l.moves.push_back(m);
        setPosition(l.fen, l.chess960);
        std::vector<BoardSnapshot> before;
        for (const char* m : l.moves) {
            before.push_back(snapshot());
            ASSERT_TRUE(play(m)) << m;
        }
        for (size_t i = l.moves.size(); i-- > 0;) {
            ASSERT_TRUE(canUndo(pos, 1));
            undo(pos);
            EXPECT_TRUE(snapshot() == before[i]) << "after taking back " << l.moves[i] << " of " << l.fen;
        }
        EXPECT_FALSE(canUndo(pos, 1)) << "the set-up position is the first of the record";
    }
}

TEST(Undo, TakeBacksStopAtTheSetUpPosition) {
    setPosition("4k3/8/8/8/8/8/8/R3K3 w Q - 0 20");
    EXPECT_FALSE(canUndo(pos, 1));
    ASSERT_TRUE(play("a1a5"));
    EXPECT_TRUE(canUndo(pos, 1));
    EXPECT_FALSE(canUndo(pos, 2));
    ASSERT_TRUE(play("e8d7"));
    EXPECT_TRUE(canUndo(pos, 2));
    EXPECT_FALSE(canUndo(pos, 3));
}

TEST(GameRecord, FullOnlyAtTheLastPly) {
    setPositionAtPly("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", MAX_GAME_PLY - 1);
    ASSERT_EQ(plyIndex(pos), MAX_GAME_PLY - 1);
    EXPECT_FALSE(gameRecordFull(pos));
    ASSERT_TRUE(play("a1a2"));
    EXPECT_TRUE(gameRecordFull(pos));
    undo(pos);
    EXPECT_FALSE(gameRecordFull(pos));
}

// A rebase at a ply whose position has already come twice: the earliest
// occurrence lies exactly as far back as the last capture or pawn move, so a
// rebase that kept one key fewer would lose it and miss the third occurrence.
TEST(RebaseRecord, KeepsEveryKeySinceTheLastCaptureOrPawnMove) {
    const struct {
        const char* what;
        const char* fen;
        int ply;                          // where the record of the set-up begins
        std::vector<const char*> before;  // played before the rebase; the last position has come twice
        std::vector<const char*> after;   // played after it, ending in the third occurrence
    } cases[] = {
        {"set up at ply 954, rebased at 958 in the middle of a cycle", "4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", 954,
         {"g1f3", "e8d8", "f3g1", "d8e8"},
         {"g1f3", "e8d8", "f3g1", "d8e8"}},
        // Ply 959: the set-up position comes back a third time one ply later.
        {"rebased in a full record", "4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", 952,
         {"g1f3", "e8d8", "f3g1", "d8e8", "g1f3", "e8d8", "f3g1"},
         {"d8e8"}},
        {"black to move at the set-up: the shift stays even", "4k3/8/8/8/8/8/8/4K1N1 b - - 0 1", 599,
         {"e8d8", "g1f3", "d8e8", "f3g1"},
         {"e8d8", "g1f3", "d8e8", "f3g1"}},
        {"the last pawn move lies after the set-up", "4k3/4p3/8/8/8/8/4P3/4K1N1 w - - 7 1", 798,
         {"g1f3", "e8d8", "e2e3", "d8e8", "f3g1", "e8d8", "g1f3", "d8e8", "f3g1"},
         {"e8d8", "g1f3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setPositionAtPly(c.fen, c.ply);
        for (const char* m : c.before) ASSERT_TRUE(play(m)) << m;
        const int ply = plyIndex(pos), h = halfmoves(pos);
        ASSERT_EQ(isDraw(pos, pos.hstack[ply], 1), DRAW_REPETITION) << "the position has come before";
        ASSERT_GT(ply - h, 1) << "the rebase must have room to move the keys";
        const std::vector<u64> kept(pos.hstack + ply - h, pos.hstack + ply + 1);
        const BoardSnapshot board = snapshot();

        rebaseRecord(pos);
        const int b = plyIndex(pos);
        EXPECT_LT(b, ply);
        EXPECT_EQ((ply - b) % 2, 0) << "the side to move keeps the parity of its ply index";
        EXPECT_EQ(halfmoves(pos), h);
        EXPECT_FALSE(canUndo(pos, 1)) << "no take-back reaches behind the rebase";
        EXPECT_FALSE(gameRecordFull(pos));
        BoardSnapshot now = snapshot();
        now.count = board.count;
        EXPECT_TRUE(now == board) << "the board is the same, only its ply index moved";
        ASSERT_GE(b - h, 0);
        EXPECT_EQ(std::vector<u64>(pos.hstack + b - h, pos.hstack + b + 1), kept);
        EXPECT_EQ(positionProblem(pos), nullptr);

        for (size_t i = 0; i < c.after.size(); i++) {
            ASSERT_TRUE(play(c.after[i])) << c.after[i];
            const int want = i + 1 == c.after.size() ? GAME_REPETITION : GAME_ON;
            EXPECT_EQ(judge(pos), want) << "after " << c.after[i];
        }
    }
}

TEST(RebaseRecord, NothingToMoveWhenTheRecordStartsAtTheLastCaptureOrPawnMove) {
    setPosition("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1");
    for (const char* m : {"g1f3", "e8d8", "f3g1"}) ASSERT_TRUE(play(m));
    const BoardSnapshot board = snapshot();
    const std::vector<u64> keys(pos.hstack, pos.hstack + 4);
    rebaseRecord(pos);
    EXPECT_TRUE(snapshot() == board);
    EXPECT_EQ(std::vector<u64>(pos.hstack, pos.hstack + 4), keys);
    EXPECT_TRUE(canUndo(pos, 3));
}

}  // namespace
