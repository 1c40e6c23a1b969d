// Draws by repetition, by the fifty-move rule and by bare material.
#include <gtest/gtest.h>

#include "board/moves.h"
#include "support/engine_setup.h"

namespace {

class Draw : public ::testing::Test {
  protected:
    void SetUp() override { initEngineTables(); }
    // Plays a move the way the game record does: make it, then note the
    // repetition key of the position reached, with the other side to move.
    void play(const char* from, const char* to, int piece, int side, int cap = 0) {
        doMove(pos, makeMove(sq(from), sq(to), 0, piece, side, cap), side);
        pos.hstack[plyIndex(pos)] = repetitionKey(pos, side ^ 1);
    }
};

TEST_F(Draw, KnightsOutAndBackRepeatThePosition) {
    setPosition(sfen);
    const u64 start = repetitionKey(pos, WHITE);
    for (int round = 1; round <= 2; round++) {
        play("g1", "f3", KNIGHT, WHITE);
        play("b8", "c6", KNIGHT, BLACK);
        play("f3", "g1", KNIGHT, WHITE);
        // In the second round black's position repeats one of the first.
        if (round == 2) {
            EXPECT_EQ(isDraw(pos, repetitionKey(pos, BLACK), 1), DRAW_REPETITION);
        }
        play("c6", "b8", KNIGHT, BLACK);
        ASSERT_EQ(repetitionKey(pos, WHITE), start);
        ASSERT_EQ(pos.count, 4 * round * 1025);
        if (round == 1) {
            EXPECT_EQ(isDraw(pos, start, 1), DRAW_REPETITION);
            EXPECT_EQ(isDraw(pos, start, 2), DRAW_NONE);
        } else {
            EXPECT_EQ(isDraw(pos, start, 2), DRAW_REPETITION);
            EXPECT_EQ(isDraw(pos, start, 3), DRAW_NONE);
        }
    }
}

// The scan looks back from two plies before the current one to the last
// capture or pawn move and no further.
TEST_F(Draw, RepetitionScanCoversExactlyTheHalfmoveWindow) {
    setPosition("4k3/8/8/8/8/8/8/R3K3 w - - 6 1");
    startRecordAt(pos, 20);
    const u64 key = repetitionKey(pos, WHITE);
    // The set-up entry at the current ply is the position itself, not an earlier one.
    ASSERT_EQ(pos.hstack[20], key);
    EXPECT_EQ(isDraw(pos, key, 1), DRAW_NONE);

    struct Case {
        int planted[2];
        int n, code;
    };
    const Case cases[] = {
        {{13, -1}, 1, DRAW_NONE},        // before the window
        {{14, -1}, 1, DRAW_REPETITION},  // its first ply
        {{19, -1}, 1, DRAW_NONE},        // the ply just played, other side to move
        {{18, -1}, 1, DRAW_REPETITION},
        {{18, -1}, 2, DRAW_NONE},
        {{18, 16}, 2, DRAW_REPETITION},
        {{18, 13}, 2, DRAW_NONE},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 20; i++) pos.hstack[i] = 0;
        for (int p : c.planted)
            if (p >= 0) pos.hstack[p] = key;
        EXPECT_EQ(isDraw(pos, key, c.n), c.code) << c.planted[0] << " " << c.planted[1] << " n=" << c.n;
    }
}

TEST_F(Draw, BareMaterialRightAfterACaptureOrPawnMove) {
    struct Case {
        const char* fen;
        int code;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", DRAW_MATERIAL},
        {"4k3/8/8/8/8/8/8/3BK3 w - - 0 1", DRAW_MATERIAL},
        {"4k3/8/8/8/8/8/8/3NK3 b - - 0 1", DRAW_MATERIAL},
        {"3nk3/8/8/8/8/8/8/3BK3 w - - 0 1", DRAW_MATERIAL},
        {"3bk3/8/8/8/8/8/8/3BK3 w - - 3 1", DRAW_MATERIAL},
        {"4k3/8/8/8/8/8/8/2NNK3 w - - 0 1", DRAW_NONE},
        {"4k3/8/8/8/8/8/8/2BBK3 w - - 0 1", DRAW_NONE},
        {"2bbk3/8/8/8/8/8/8/4K3 w - - 0 1", DRAW_NONE},
        {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", DRAW_NONE},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", DRAW_NONE},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", DRAW_NONE},
        {"4k3/4p3/8/8/8/8/8/4K3 w - - 0 1", DRAW_NONE},
        // From the fourth quiet ply on only the other tests run.
        {"4k3/8/8/8/8/8/8/3BK3 w - - 4 30", DRAW_NONE},
        {"4k3/8/8/8/8/8/8/4K3 w - - 50 30", DRAW_NONE},
    };
    for (const Case& c : cases) {
        setPosition(c.fen);
        EXPECT_EQ(isDraw(pos, repetitionKey(pos, pos.onmove), 2), c.code) << c.fen;
    }

    // The capture that leaves king and bishop against king resets the
    // counter, so the material test sees it at once.
    setPosition("4k3/8/8/8/2B5/8/3p4/4K3 w - - 30 40");
    EXPECT_EQ(isDraw(pos, repetitionKey(pos, WHITE), 2), DRAW_NONE);
    play("e1", "d2", KING, WHITE, PAWN);
    EXPECT_EQ(halfmoves(pos), 0);
    EXPECT_EQ(isDraw(pos, repetitionKey(pos, BLACK), 2), DRAW_MATERIAL);
    play("e8", "e7", KING, BLACK);
    play("d2", "e3", KING, WHITE);
    play("e7", "e8", KING, BLACK);
    EXPECT_EQ(isDraw(pos, repetitionKey(pos, WHITE), 2), DRAW_MATERIAL);  // three quiet plies
    play("e3", "e2", KING, WHITE);
    EXPECT_EQ(isDraw(pos, repetitionKey(pos, BLACK), 2), DRAW_NONE);  // the fourth
}

TEST_F(Draw, FiftyMoveRule) {
    setPosition("4k3/8/8/8/8/8/8/R3K3 w - - 100 80");
    EXPECT_EQ(isDraw(pos, repetitionKey(pos, WHITE), 2), DRAW_FIFTY);
    setPosition("4k3/8/8/8/8/8/8/R3K3 w - - 150 80");  // read as 100
    EXPECT_EQ(isDraw(pos, repetitionKey(pos, WHITE), 2), DRAW_FIFTY);
    setPosition("4k3/8/8/8/8/8/8/R3K3 w - - 99 80");
    EXPECT_EQ(isDraw(pos, repetitionKey(pos, WHITE), 2), DRAW_NONE);
    play("a1", "a2", ROOK, WHITE);
    EXPECT_EQ(halfmoves(pos), 100);
    EXPECT_EQ(isDraw(pos, repetitionKey(pos, BLACK), 2), DRAW_FIFTY);
}

// A set-up with a long fifty-move count at the very start of the record
// puts the window's lower end below index 0; the scan stops at 0, where the
// set-up position's own key stands.
TEST_F(Draw, ScanStopsAtTheStartOfTheRecord) {
    setPosition("4k3/8/8/8/8/8/8/R3K3 w - - 90 1");
    ASSERT_EQ(plyIndex(pos), 0);
    const u64 start = repetitionKey(pos, WHITE);
    EXPECT_EQ(isDraw(pos, start, 1), DRAW_NONE);
    play("a1", "a2", ROOK, WHITE);
    EXPECT_EQ(isDraw(pos, repetitionKey(pos, BLACK), 1), DRAW_NONE);
    play("e8", "e7", KING, BLACK);
    play("a2", "a1", ROOK, WHITE);
    play("e7", "e8", KING, BLACK);
    ASSERT_EQ(plyIndex(pos), 4);
    EXPECT_EQ(isDraw(pos, start, 1), DRAW_REPETITION);
    EXPECT_EQ(isDraw(pos, start, 2), DRAW_NONE);

    setPosition("4k3/8/8/8/8/8/8/R3K3 b - - 97 1");
    ASSERT_EQ(plyIndex(pos), 1);
    EXPECT_EQ(isDraw(pos, repetitionKey(pos, BLACK), 1), DRAW_NONE);
    play("e8", "d8", KING, BLACK);
    EXPECT_EQ(isDraw(pos, repetitionKey(pos, WHITE), 1), DRAW_NONE);
}

}  // namespace
