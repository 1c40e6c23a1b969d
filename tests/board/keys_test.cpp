// The fixed key table and the keys formed from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board/keys.h"
#include "board/moves.h"
#include "board_check.h"
#include "search/tt.h"
#include "support/engine_setup.h"

namespace {

// Pins down the table hashxor and the keys built from it. pos.hashb covers piece placement alone;
// repetitionKey adds one table entry for the side and the state word, and boundKey one more for
// the depth. The parts are joined by exclusive or, so the tests can rebuild a key from single
// entries or from the board.
class Keys : public ::testing::Test {
  protected:
    void SetUp() override { initEngineTables(); }
};

// Every build and every run must draw the same keys, or stored games and
// tables would stop matching; these values pin the generator down.
TEST_F(Keys, TableHasTheFixedCheckValues) {
    EXPECT_EQ(hashxor[0], 0x6cffd86dd32ded93ULL);
    EXPECT_EQ(hashxor[1], 0x11845f27f978ec1eULL);
    EXPECT_EQ(hashxor[2], 0x0ff198e588ca1580ULL);
    EXPECT_EQ(hashxor[4095], 0xa677ab2dac495082ULL);
}

TEST_F(Keys, RefillingGivesTheSameTableAndNoKeyTwice) {
    // The copy is taken first because the refill writes over the same array.
    std::vector<u64> first(hashxor, hashxor + 4096);
    _init_hashxor();
    EXPECT_TRUE(std::equal(first.begin(), first.end(), hashxor));
    std::sort(first.begin(), first.end());
    // Once sorted, equal keys stand side by side. Zero is ruled out next, as xoring it in would
    // change nothing.
    EXPECT_EQ(std::adjacent_find(first.begin(), first.end()), first.end());
    EXPECT_EQ(std::count(first.begin(), first.end(), 0ULL), 0);
}

TEST_F(Keys, PieceKeysLieWhereTheLayoutSays) {
    // The index is 512 for black, plus 64 times the piece code, plus the square: a black queen (7)
    // on 63 gives 512 + 448 + 63 = 1023.
    EXPECT_EQ(pieceKey(PAWN, WHITE, 0), hashxor[64]);
    EXPECT_EQ(pieceKey(QUEEN, WHITE, 63), hashxor[511]);
    EXPECT_EQ(pieceKey(PAWN, BLACK, 0), hashxor[576]);
    EXPECT_EQ(pieceKey(QUEEN, BLACK, 63), hashxor[1023]);
    setPosition(sfen);
    EXPECT_EQ(pos.hashb, board_check::scratchHash());
}

TEST_F(Keys, RepetitionKeyTellsSideRightsAndEnPassantApart) {
    // The same placement each time: only the state words differ.
    const char* placement = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR";
    const std::string variants[] = {
        std::string(placement) + " b KQkq e3 0 1", std::string(placement) + " b KQkq - 0 1",
        std::string(placement) + " b Kkq e3 0 1",  std::string(placement) + " b - e3 0 1",
        std::string(placement) + " w KQkq - 0 1",
    };
    std::vector<u64> keys;
    u64 placementKey = 0;
    for (const std::string& fen : variants) {
        setPosition(fen);
        if (keys.empty()) placementKey = pos.hashb;
        EXPECT_EQ(pos.hashb, placementKey) << fen;
        keys.push_back(repetitionKey(pos, pos.onmove));
        // Each side has 1024 entries indexed by the ten-bit state word. Black to move with all
        // rights and e3 (20) gives 1024 + 2048 + 0x3c0 + 20 = 4052.
        EXPECT_EQ(keys.back(), pos.hashb ^ hashxor[1024 + 2048 * pos.onmove + pos.flags]) << fen;
    }
    std::vector<u64> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST_F(Keys, BoundKeyAddsDepthButRepetitionKeyDoesNot) {
    setPosition(sfen);
    const u64 rep = repetitionKey(pos, WHITE);
    EXPECT_NE(boundKey(pos, WHITE, 3), boundKey(pos, WHITE, 4));
    EXPECT_NE(boundKey(pos, WHITE, 3), boundKey(pos, BLACK, 3));
    // Depth 5 for white takes entry 2058, between white's state entries (1024 to 2047) and black's
    // (from 3072).
    EXPECT_EQ(boundKey(pos, WHITE, 5), pos.hashb ^ hashxor[1024 + pos.flags] ^ hashxor[2048 + 10]);
    // Remaining depth is no part of the position, so nothing else moves.
    EXPECT_EQ(repetitionKey(pos, WHITE), rep);
}

TEST_F(Keys, KnightsOutAndBackRestoreTheKey) {
    setPosition(sfen);
    const u64 start = pos.hashb;
    const Move out[2] = {makeMove(sq("g1"), sq("f3"), 0, KNIGHT, WHITE, 0),
                         makeMove(sq("b8"), sq("c6"), 0, KNIGHT, BLACK, 0)};
    const Move back[2] = {makeMove(sq("f3"), sq("g1"), 0, KNIGHT, WHITE, 0),
                          makeMove(sq("c6"), sq("b8"), 0, KNIGHT, BLACK, 0)};
    doMove(pos, out[0], WHITE);
    EXPECT_NE(pos.hashb, start);
    doMove(pos, out[1], BLACK);
    doMove(pos, back[0], WHITE);
    // White's knight is home but black's still stands on c6, so the keys must differ.
    EXPECT_NE(pos.hashb, start);
    doMove(pos, back[1], BLACK);
    EXPECT_EQ(pos.hashb, start);
    EXPECT_EQ(pos.hashb, board_check::scratchHash());
}

}  // namespace
