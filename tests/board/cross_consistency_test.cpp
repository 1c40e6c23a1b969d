// Every build (x86-64 and i686 Linux, 32-bit ARM, Windows, macOS) must give the
// same answers: the Windows build indexes the sliding-attack table through
// multiplication keys, the ARM build may count bits through tables, and the
// 32-bit builds do their 64-bit arithmetic in halves.  This test folds what the
// engine answers into a few digests and compares them with the values of the
// native x86-64 build; passing in each build's test run means all builds agree.
// The digests go through the query functions only, never the raw slots of
// `rays`, because the Windows keys put the same answers into other slots.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/keys.h"
#include "movegen/perft.h"
#include "support/engine_setup.h"

namespace {

// Order-dependent 64-bit digest (FNV-1a over the eight bytes of each word).
struct Digest {
    u64 h = 0xcbf29ce484222325ULL;
    void add(u64 v) {
        for (int i = 0; i < 8; i++) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 0x100000001b3ULL;
        }
    }
};

// The test's own occupancy source (xorshift64*, fixed seed), independent of
// the engine's generator so a fault there cannot hide here.
struct Occupancies {
    u64 s = 0x9e3779b97f4a7c15ULL;
    u64 next() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 0x2545f4914f6cdd1dULL;
    }
};

// Sparse, middling and dense boards, since blockers near and far take
// different table entries; plus the empty and the full board.
std::vector<u64> occupancySet() {
    std::vector<u64> set = {0, ~0ULL};
    Occupancies r;
    for (int i = 0; i < 300; i++) {
        const u64 a = r.next(), b = r.next(), c = r.next();
        set.push_back(a & b & c);
        set.push_back(a);
        set.push_back(a | b);
    }
    return set;
}

std::string hex(u64 v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%016" PRIx64, v);
    return buf;
}

class CrossConsistency : public ::testing::Test {
  protected:
    void SetUp() override { initEngineTables(); }
};

// Values of the native x86-64 Release build.  A change here means the
// engine's answers changed for every build, which needs its own reason.
constexpr u64 kSliderDigest[4] = {0x0fee1a677642119bULL, 0xf5c80a7c6fffd54bULL,
                                 0xdd308d9b6a9af43eULL, 0x5042d1b1f3f4088fULL};
constexpr u64 kBitDigest = 0x384d2f7b2e52bc38ULL;
constexpr u64 kKeyDigest = 0xe5871dff1be2a72dULL;

// An x-ray entry may name a square that does not enter the line key, taken as
// occupied; the Windows diagonal keys see the a-file square, the others do
// not, so the raw entries differ there.  Every user intersects the x-ray with
// a set of pieces, so that intersection is the answer that must agree.
TEST_F(CrossConsistency, SliderAnswersOverAllSquaresAndSampledBoards) {
    struct Line {
        const char* name;
        u64 (*attacks)(u64, int);
        u64 (*xray)(u64, int);
        u64 expected;
    };
    const Line lines[] = {
        {"rank", rankAttacks, rankXray, kSliderDigest[0]},
        {"file", fileAttacks, fileXray, kSliderDigest[1]},
        {"a1-h8", diag45Attacks, diag45Xray, kSliderDigest[2]},
        {"h1-a8", diag135Attacks, diag135Xray, kSliderDigest[3]},
    };
    const std::vector<u64> boards = occupancySet();
    for (const Line& line : lines) {
        Digest d;
        for (const u64 o : boards) {
            for (int s = 0; s < 64; s++) {
                d.add(line.attacks(o, s));
                d.add(line.xray(o, s) & o);
            }
        }
        EXPECT_EQ(hex(d.h), hex(line.expected)) << line.name;
    }
}

// Bit scans and counts: builtins on some targets, 16-bit tables on others.
TEST_F(CrossConsistency, BitScanAndCountOverSampledSets) {
    Digest d;
    for (const u64 o : occupancySet()) {
        d.add(static_cast<u64>(bitcnt(o)));
        u64 rest = o;
        while (rest) d.add(static_cast<u64>(pullLsb(&rest)));
    }
    EXPECT_EQ(hex(d.h), hex(kBitDigest));
}

TEST_F(CrossConsistency, PositionKeys) {
    Digest d;
    for (const u64 k : hashxor) d.add(k);
    EXPECT_EQ(hex(d.h), hex(kKeyDigest));
}

// Leaf counts fold every part of move generation (pins, checks, en passant,
// castling, promotions) into numbers known from the literature.
TEST_F(CrossConsistency, PerftCounts) {
    struct Case {
        const char* fen;
        int depth;
        uint64_t leaves;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
        {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    };
    for (const Case& c : cases) {
        setPosition(c.fen);
        EXPECT_EQ(perft(pos, pos.onmove, c.depth, 0), c.leaves) << c.fen;
    }
}

}  // namespace
