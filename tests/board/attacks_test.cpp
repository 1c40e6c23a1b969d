// The start-up attack tables, the line keys and the x-ray entries.
#include <gtest/gtest.h>

#include <random>

#include "board/attacks.h"
#include "board_check.h"
#include "support/engine_setup.h"

namespace {

using board_check::lineAttacks;
using board_check::lineMask;

class Attacks : public ::testing::Test {
  protected:
    void SetUp() override { initEngineTables(); }
};

TEST_F(Attacks, RankEntriesOfARookOnA1) {
    const int a1 = sq("a1");
    EXPECT_EQ(rankAttacks(0, a1), squares({"b1", "c1", "d1", "e1", "f1", "g1", "h1"}));
    // Behind a blocker on c1 nothing else on the rank matters.
    for (u64 behind = 0; behind < 32; behind++) {
        const u64 o = BIT[sq("c1")] | (behind << sq("d1"));
        ASSERT_EQ(rankAttacks(o, a1), squares({"b1", "c1"})) << behind;
    }
}

TEST_F(Attacks, XrayEntriesNameThePieceBehindTheFirstBlocker) {
    const int a1 = sq("a1");
    const u64 cf = squares({"c1", "f1"});
    EXPECT_EQ(rankXray(cf, a1), BIT[sq("f1")]);
    // With nothing behind c1 the edge square counts as occupied; only the
    // real occupancy can tell, which is why every user masks with it.
    const u64 c = BIT[sq("c1")];
    EXPECT_EQ(rankXray(c, a1), BIT[sq("h1")]);
    EXPECT_EQ(rankXray(c, a1) & c, 0u);
}

TEST_F(Attacks, LineKeysOfTheFullBoard) {
    for (int s = 0; s < 64; s++) {
        EXPECT_EQ(key090(~0ULL, s), 126) << s;
        EXPECT_EQ(key000(~0ULL, s), 126) << s;
        EXPECT_EQ(key000(0, s), 0) << s;
        EXPECT_EQ(key090(0, s), 0) << s;
    }
}

#if !defined(_WIN32)
// The keys as byte folds and shifts, whatever code the build uses for them.
int foldedDiag(u64 x) {
    uint32_t y = static_cast<uint32_t>(x >> 32) | static_cast<uint32_t>(x);
    y |= y >> 16;
    y |= y >> 8;
    return static_cast<int>(y & 0x7e);
}

int foldedFile(u64 o, int s) {
    const u64 x = o >> (s & 7);
    uint32_t c = (static_cast<uint32_t>(x) & 0x01010101u) | (static_cast<uint32_t>(x >> 31) & 0x02020202u);
    c |= c >> 14;
    c &= 0xffff;
    return static_cast<int>((c | (c >> 4)) & 0x7e);
}

// Every occupancy of a square's lines, with random pieces elsewhere, keys as
// the folds do: the tables hold the same entries on every build but Windows.
TEST_F(Attacks, LineKeysEqualTheFolds) {
    std::mt19937_64 rng(7);
    for (int s = 0; s < 64; s++) {
        const u64 lines[3] = {lineMask(1, s), bmask45[s], bmask135[s]};
        for (int line = 0; line < 3; line++) {
            const int n = bitcnt(lines[line]);
            for (int k = 0; k < (1 << n); k++) {
                const u64 o = _occ_free_board(n, k, lines[line]) | (rng() & ~lines[line]);
                if (line == 0)
                    ASSERT_EQ(key090(o, s), foldedFile(o, s)) << s << " " << std::hex << o;
                else
                    ASSERT_EQ(keyDiag(o & lines[line]), foldedDiag(o & lines[line])) << s << " " << std::hex << o;
            }
        }
    }
}
#endif

TEST_F(Attacks, DiagonalMasks) {
    const int c2 = sq("c2");
    EXPECT_EQ(bmask45[c2], squares({"b1", "c2", "d3", "e4", "f5", "g6", "h7"}));
    EXPECT_EQ(bmask135[c2], squares({"d1", "c2", "b3", "a4"}));
    for (int s = 0; s < 64; s++) {
        EXPECT_EQ(bmask45[s], lineMask(2, s)) << s;
        EXPECT_EQ(bmask135[s], lineMask(3, s)) << s;
    }
}

// For every square and many occupancies (sparse, middling, dense), the table
// lookups give the coordinate-stepping answer, and so do the walkers the
// tables were filled from. The x-ray entry is the second piece along each
// direction when the line's edge squares (which the keys ignore) are counted
// as occupied; masked by the real occupancy it is the real piece behind.
TEST_F(Attacks, TableLookupsEqualSlowStepping) {
    using Lookup = u64 (*)(u64, int);
    const Lookup attack[4] = {rankAttacks, fileAttacks, diag45Attacks, diag135Attacks};
    const Lookup xray[4] = {rankXray, fileXray, diag45Xray, diag135Xray};
    const Walker walker[4] = {_rook0, _rook90, _bishop45, _bishop135};
    const u64 fileAH = 0x8181818181818181ULL, rank18 = 0xff000000000000ffULL;
#if defined(_WIN32)
    // The Windows diagonal key takes files a-g, so only the h-file is ignored.
    const u64 diagEdge = 0x8080808080808080ULL;
#else
    const u64 diagEdge = fileAH;
#endif
    const u64 edges[4] = {fileAH, rank18, diagEdge, diagEdge};

    std::mt19937_64 rng(2024);
    for (int s = 0; s < 64; s++) {
        for (int round = 0; round < 600; round++) {
            u64 o = rng();
            if (round % 3 == 0) o &= rng() & rng();
            if (round % 3 == 1) o |= rng();
            if (round % 50 == 0) o = 0;
            for (int line = 0; line < 4; line++) {
                u64 second = 0;
                const u64 want = lineAttacks(line, s, o, &second);
                ASSERT_EQ(attack[line](o, s), want) << "line " << line << " sq " << s << " occ " << std::hex << o;
                ASSERT_EQ(walker[line](s, o, 1) | walker[line](s, o, 2), want) << line << " " << s;
                ASSERT_EQ(walker[line](s, o, 0), want & ~o) << line << " " << s;
                ASSERT_EQ(walker[line](s, o, 2), want & o) << line << " " << s;
                ASSERT_EQ(walker[line](s, o, 3), second) << line << " " << s;
                ASSERT_EQ(xray[line](o, s) & o, second) << "line " << line << " sq " << s << " occ " << std::hex << o;

                const u64 filled = (o | edges[line]) & lineMask(line, s) & ~BIT[s];
                u64 secondFilled = 0;
                lineAttacks(line, s, filled, &secondFilled);
                ASSERT_EQ(xray[line](o, s), secondFilled) << "line " << line << " sq " << s << std::hex << " occ " << o;
            }
        }
    }
}

TEST_F(Attacks, OccupancySubsetsPickTheLowestMembers) {
    const u64 mask = squares({"b1", "d1", "e4", "h8"});
    EXPECT_EQ(_occ_free_board(4, 0, mask), 0u);
    EXPECT_EQ(_occ_free_board(4, 0b1010, mask), squares({"d1", "h8"}));
    EXPECT_EQ(_occ_free_board(4, 0b1111, mask), mask);
    EXPECT_EQ(_occ_free_board(2, 0b1111, mask), squares({"b1", "d1"}));
}

TEST_F(Attacks, KnightAndKingTargets) {
    for (int s = 0; s < 64; s++) {
        EXPECT_EQ(nmoves[s], board_check::leaps(s, board_check::KNIGHT_D, 8)) << s;
        EXPECT_EQ(kmoves[s], board_check::leaps(s, board_check::KING_D, 8)) << s;
    }
}

TEST_F(Attacks, PawnTablesOfAWhitePawnOnE4AndABlackOneOnE5) {
    const int e4 = sq("e4"), e5 = sq("e5");
    EXPECT_EQ(pmoves[e4], BIT[e5]);
    EXPECT_EQ(pcaps[e4], squares({"d5", "f5"}));
    EXPECT_EQ(pcaps[PCAP_45 + e4], squares({"f5"}));
    EXPECT_EQ(pcaps[PCAP_135 + e4], squares({"d5"}));
    EXPECT_EQ(pawnfile[e4], squares({"e5", "e6", "e7", "e8"}));
    EXPECT_EQ(pawnfree[e4], squares({"d5", "e5", "f5", "d6", "e6", "f6", "d7", "e7", "f7", "d8", "e8", "f8"}));
    EXPECT_EQ(pawnhelp[e4], squares({"d3", "f3", "d4", "f4"}));

    EXPECT_EQ(pmoves[64 + e5], BIT[e4]);
    EXPECT_EQ(pcaps[64 + e5], squares({"d4", "f4"}));
    EXPECT_EQ(pcaps[PCAP_45 + 64 + e5], squares({"d4"}));
    EXPECT_EQ(pcaps[PCAP_135 + 64 + e5], squares({"f4"}));
    EXPECT_EQ(pawnfile[64 + e5], squares({"e4", "e3", "e2", "e1"}));
    EXPECT_EQ(pawnhelp[64 + e5], squares({"d6", "f6", "d5", "f5"}));
}

TEST_F(Attacks, PawnCapturesOnTheEdgeFiles) {
    const int a2 = sq("a2"), h2 = sq("h2");
    EXPECT_EQ(pcaps[a2], BIT[sq("b3")]);
    EXPECT_EQ(pcaps[PCAP_45 + a2], BIT[sq("b3")]);
    EXPECT_EQ(pcaps[PCAP_135 + a2], 0u);
    EXPECT_EQ(pcaps[h2], BIT[sq("g3")]);
    EXPECT_EQ(pcaps[PCAP_135 + h2], BIT[sq("g3")]);
    EXPECT_EQ(pcaps[PCAP_45 + h2], 0u);
}

// Whole pawn tables by coordinates: pushes and captures exist from every
// rank but the last one of the pawn's side.
TEST_F(Attacks, PawnTablesForEverySquare) {
    for (int c = 0; c < 2; c++) {
        const int up = c == WHITE ? 1 : -1;
        for (int s = 0; s < 64; s++) {
            const int f = fileOf(s), r = rankOf(s);
            u64 push = 0, both = 0, d45 = 0, d135 = 0, file = 0, freeMask = 0, help = 0;
            if (r + up >= 0 && r + up < 8) {
                push = BIT[s + 8 * up];
                if (f > 0) (c == WHITE ? d135 : d45) |= BIT[8 * (r + up) + f - 1];
                if (f < 7) (c == WHITE ? d45 : d135) |= BIT[8 * (r + up) + f + 1];
                both = d45 | d135;
            }
            for (int j = 0; j < 64; j++) {
                const int df = fileOf(j) - f, dr = (rankOf(j) - r) * up;
                if (df < -1 || df > 1) continue;
                if (dr > 0) {
                    freeMask |= BIT[j];
                    if (!df) file |= BIT[j];
                } else if (df && dr >= -1) {
                    help |= BIT[j];
                }
            }
            const int i = 64 * c + s;
            ASSERT_EQ(pmoves[i], push) << c << " " << s;
            ASSERT_EQ(pcaps[i], both) << c << " " << s;
            ASSERT_EQ(pcaps[PCAP_45 + i], d45) << c << " " << s;
            ASSERT_EQ(pcaps[PCAP_135 + i], d135) << c << " " << s;
            ASSERT_EQ(pawnfile[i], file) << c << " " << s;
            ASSERT_EQ(pawnfree[i], freeMask) << c << " " << s;
            ASSERT_EQ(pawnhelp[i], help) << c << " " << s;
        }
    }
}

TEST_F(Attacks, PawnProgressByRank) {
    EXPECT_EQ(pawnprg[sq("a7")], 64);
    EXPECT_EQ(pawnprg[sq("e6")], 32);
    EXPECT_EQ(pawnprg[sq("h3")], 1);
    EXPECT_EQ(pawnprg[sq("d2")], 0);
    EXPECT_EQ(pawnprg[64 + sq("c2")], 64);
    EXPECT_EQ(pawnprg[64 + sq("c7")], 0);
    EXPECT_EQ(pawnprg[64 + sq("c4")], 16);
}

TEST_F(Attacks, CentralisationValues) {
    struct Case {
        const char* square;
        int knight, king;
    };
    const Case cases[] = {{"a1", 6, 2},  {"b1", 12, 2}, {"a2", 12, 2}, {"c1", 18, 4}, {"b2", 18, 4},
                          {"c2", 30, 6}, {"d4", 42, 8}, {"f6", 42, 8}, {"h8", 6, 2},  {"g8", 12, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(nmobil[sq(c.square)], c.knight) << c.square;
        EXPECT_EQ(kmobil[sq(c.square)], c.king) << c.square;
    }
}

TEST_F(Attacks, CastlingRevokeMasks) {
    for (int s = 0; s < 64; s++) {
        int want = 0x3ff;
        if (s == sq("h1")) want = 0x3bf;
        if (s == sq("h8")) want = 0x37f;
        if (s == sq("a1")) want = 0x2ff;
        if (s == sq("a8")) want = 0x1ff;
        EXPECT_EQ(crevoke[s], want) << s;
    }
}

}  // namespace
