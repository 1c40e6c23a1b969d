// Bit primitives and the 16-bit lookup tables they stand on.
#include <gtest/gtest.h>

#include <random>

#include "board/bitboard.h"
#include "board/position.h"
#include "support/engine_setup.h"

namespace {

// Checks the bit helpers from the bottom up: the 16-bit tables are compared with slow scans and
// loops over all 65536 indices, then the 64-bit functions are tried on hand-picked and random
// sets. The last tests cover piece codes, read back from a set-up board and from single letters.
// The fixture fills the engine's tables before each test. Random sets come from fixed seeds, so a
// failure repeats on the next run.
class Bitboard : public ::testing::Test {
  protected:
    void SetUp() override { initEngineTables(); }
};

TEST_F(Bitboard, LowestBitTableMatchesTheSlowScanEverywhere) {
    EXPECT_EQ(LSB[0], -1);
    EXPECT_EQ(LSB[1], 0);
    EXPECT_EQ(LSB[0x8000], 15);
    EXPECT_EQ(LSB[0xfff0], 4);
    for (int v = 0; v < 65536; v++) {
        ASSERT_EQ(LSB[v], _slow_lsb(static_cast<u64>(v))) << v;
        // Zero is left out because its entry is -1, which is no valid shift count.
        if (v) {
            // These two checks define the lowest bit without the slow scan: the bit at the index
            // is set and none below it is. For 0xfff0 the entry is 4, so bit 16 is set and the
            // mask 15 finds nothing.
            ASSERT_EQ(v & (1 << LSB[v]), 1 << LSB[v]) << v;
            ASSERT_EQ(v & ((1 << LSB[v]) - 1), 0) << v;
        }
    }
    EXPECT_EQ(_slow_lsb(0), -1);
    EXPECT_EQ(_slow_lsb(1ULL << 63), 63);
}

TEST_F(Bitboard, CountTableMatchesTheLoopEverywhere) {
    EXPECT_EQ(BITC[0], 0);
    EXPECT_EQ(BITC[0xffff], 16);
    EXPECT_EQ(BITC[0x8001], 2);
    for (int v = 0; v < 65536; v++) {
        int n = 0;
        for (int b = 0; b < 16; b++) n += (v >> b) & 1;
        ASSERT_EQ(BITC[v], n) << v;
    }
    EXPECT_EQ(_bitcnt(~0ULL), 64);
    EXPECT_EQ(_bitcnt(0), 0);
}

TEST_F(Bitboard, BitHoldsOneSquareEach) {
    for (int i = 0; i < 64; i++) ASSERT_EQ(BIT[i], 1ULL << i) << i;
}

TEST_F(Bitboard, LowestSquareOfSets) {
    EXPECT_EQ(getLsb(BIT[63]), 63);
    EXPECT_EQ(getLsb(BIT[0] | BIT[63]), 0);
    EXPECT_EQ(getLsb(BIT[32]), 32);
    // Each 16-bit quarter of the word is looked up separately: a member at
    // the start of every quarter, and the highest member of a quarter.
    for (int i = 0; i < 64; i++) {
        ASSERT_EQ(getLsb(BIT[i]), i) << i;
        // Here every square above i is occupied too, so a higher quarter looked up first would
        // give a wrong answer.
        ASSERT_EQ(getLsb(~0ULL << i), i) << i;
        if (i < 63) {
            ASSERT_EQ(getLsb(BIT[i] | BIT[63]), i) << i;
        }
    }
    // An empty set yields no square.
    EXPECT_LT(getLsb(0), 0);
    EXPECT_EQ(getLowestBit(BIT[5] | BIT[40]), BIT[5]);
    // The result is a set, not an index, so an empty input gives 0 instead of a negative number.
    EXPECT_EQ(getLowestBit(0), 0u);
}

TEST_F(Bitboard, PullLsbTakesTheLowestMemberOut) {
    u64 b = BIT[sq("c1")] | BIT[sq("f3")];
    EXPECT_EQ(pullLsb(&b), sq("c1"));
    EXPECT_EQ(b, BIT[sq("f3")]);
    EXPECT_EQ(pullLsb(&b), sq("f3"));
    EXPECT_EQ(b, 0u);

    // Visiting a set with pullLsb lists its members lowest first, once each.
    std::mt19937_64 rng(7);
    for (int round = 0; round < 2000; round++) {
        // ANDing two draws leaves about 16 of the 64 squares.
        const u64 set = rng() & rng();
        u64 rest = set, seen = 0;
        // Starts below square 0 so that a1 passes the first comparison.
        int last = -1;
        while (rest) {
            const int s = pullLsb(&rest);
            // Strictly rising squares prove both order and no repeats. A member left in the set
            // would come back equal to last and end the test here instead of looping forever.
            ASSERT_GT(s, last);
            ASSERT_TRUE(set & BIT[s]);
            seen |= BIT[s];
            last = s;
        }
        ASSERT_EQ(seen, set);
    }
}

TEST_F(Bitboard, CountOfSets) {
    EXPECT_EQ(bitcnt(~0ULL), 64);
    EXPECT_EQ(bitcnt(0), 0);
    // Both end bits of each 16-bit quarter, so a bit lost or counted twice at a seam changes the
    // 8.
    EXPECT_EQ(bitcnt(BIT[0] | BIT[15] | BIT[16] | BIT[31] | BIT[32] | BIT[47] | BIT[48] | BIT[63]), 8);
    std::mt19937_64 rng(11);
    for (int round = 0; round < 5000; round++) {
        const u64 x = rng();
        ASSERT_EQ(bitcnt(x), _bitcnt(x)) << std::hex << x;
    }
}

TEST_F(Bitboard, IdentPieceNamesEveryOccupantAndEmptyIsTheMarker) {
    setPosition("r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    // Read the expected codes from the letters, then compare all 64 squares.
    const char* fenRanks[8] = {"RNBQK..R", "PPPP.PPP", ".....N..", "..B.P...",
                               "..b.p...", "..n..n..", "pppp.ppp", "r.bqk..r"};
    for (int s = 0; s < 64; s++) {
        const char ch = fenRanks[s >> 3][s & 7];
        int want = ENP;
        if (ch != '.') {
            // Filled but not compared, since identPiece gives the same code for both colours.
            int colour = -1;
            want = _getpiece(ch, &colour);
        }
        EXPECT_EQ(identPiece(pos, s), want) << s;
    }
    EXPECT_EQ(identPiece(pos, sq("e4")), PAWN);
    EXPECT_EQ(identPiece(pos, sq("e1")), KING);
    EXPECT_EQ(identPiece(pos, sq("d4")), ENP);
}

TEST_F(Bitboard, GetpieceReadsLettersOfBothColours) {
    struct Case {
        char ch;
        int code, colour;
    };
    const Case cases[] = {{'P', PAWN, WHITE},   {'N', KNIGHT, WHITE}, {'K', KING, WHITE},  {'.', ENP, WHITE},
                          {'B', BISHOP, WHITE}, {'R', ROOK, WHITE},   {'Q', QUEEN, WHITE}, {'p', PAWN, BLACK},
                          {'n', KNIGHT, BLACK}, {'k', KING, BLACK},   {'b', BISHOP, BLACK}, {'r', ROOK, BLACK},
                          {'q', QUEEN, BLACK}};
    EXPECT_STREQ(pieceChar, "*PNK.BRQ");
    for (const Case& c : cases) {
        // Starts as the opposite colour, so a call that fails to write it is caught.
        int colour = 1 - c.colour;
        EXPECT_EQ(_getpiece(c.ch, &colour), c.code) << c.ch;
        EXPECT_EQ(colour, c.colour) << c.ch;
    }
    // Every other character is no piece and leaves the colour alone.
    for (int ch = -128; ch < 128; ch++) {
        bool known = false;
        for (const Case& c : cases) known |= c.ch == ch;
        if (known) continue;
        // 77 is neither colour, so any write shows.
        int colour = 77;
        ASSERT_EQ(_getpiece(static_cast<char>(ch), &colour), 0) << ch;
        ASSERT_EQ(colour, 77) << ch;
    }
}

}  // namespace
