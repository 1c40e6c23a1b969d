// Transposition tables: the entry layouts and match rules, and how the search
// uses what it finds: the depth inside the bound key, the side to move, an
// upper bound that does not cut but stops the null move, mate values.
#include <gtest/gtest.h>

#include <string>

#include "bench/bench_positions.h"
#include "movegen/generate.h"
#include "support/engine_setup.h"
#include "support/search_setup.h"

namespace {

// A null-window search below the root, with the tables left as they are.
int probeSearch(int side, int depth, int ply, int alpha, int nullOk) {
    pos.nodes = pos.qnodes = 0;
    return search(pos, checkersOf(pos, side), side, depth, ply, alpha, alpha + 1, 0, nullOk);
}

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

}  // namespace

TEST(BoundTable, EntryLayoutAndMatchRule) {
    initEngineTables();
    const u64 key = 0x9e3779b97f4a7c15ULL;
    const struct {
        int value;
        bool upper;
    } cases[] = {{0, false}, {0, true}, {-32001, true}, {32000, false}, {31995, false}, {-1, true}, {517, false}};
    for (const auto& c : cases) {
        storeBound(key, c.value, c.upper);
        const u64 e = boundSlot(key).load();
        EXPECT_EQ(e & 0xffff, static_cast<u64>(c.value + 32768)) << c.value;
        EXPECT_EQ((e >> 16) & 1, c.upper ? 1u : 0u) << c.value;
        EXPECT_EQ(e & 0x1e0000, 0u) << "bits 17-20 stay clear";
        EXPECT_EQ(e >> 21, key >> 21);
        int v = 0;
        bool upper = !c.upper;
        ASSERT_TRUE(probeBound(key, &v, &upper));
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(upper, c.upper);
    }
    // Same slot, any other key bit: no match. Another slot: not this entry.
    int v;
    bool upper;
    for (int bit : {21, 22, 40, 63}) EXPECT_FALSE(probeBound(key ^ (1ULL << bit), &v, &upper)) << bit;
    EXPECT_FALSE(probeBound(key ^ 1, &v, &upper));
    clearTables();
}

TEST(MoveTable, EntryLayoutAndMatchRule) {
    initEngineTables();
    const u64 key = 0xc2b2ae3d27d4eb4fULL;
    const Move m = makeMove(sq("e7"), sq("f8"), KNIGHT, PAWN, BLACK, ROOK);
    storeMove(key, m);
    const u64 e = moveSlot(key).load();
    EXPECT_EQ(e & 0x3fffff, m);
    EXPECT_EQ(e >> 22, key >> 22);
    EXPECT_EQ(probeMove(key), m);
    for (int bit : {22, 23, 50, 63}) EXPECT_EQ(probeMove(key ^ (1ULL << bit)), 0u) << bit;
    EXPECT_EQ(probeMove(key ^ 2), 0u);
    clearTables();
}

TEST(SearchTables, BoundCutsOnlyAtItsOwnDepthAndSide) {
    setPosition(kStart);
    freshSearch();
    storeBound(boundKey(pos, WHITE, 5), 300, false);  // White is worth at least 300 at depth 5
    EXPECT_EQ(probeSearch(WHITE, 5, 1, 0, 1), 1);
    EXPECT_EQ(pos.nodes, 1u) << "cut on the probe, nothing searched";

    freshSearch();
    storeBound(boundKey(pos, WHITE, 5), 300, false);
    probeSearch(WHITE, 6, 1, 0, 1);
    EXPECT_GT(pos.nodes, 1u) << "a depth-5 bound must not answer a depth-6 probe";

    freshSearch();
    storeBound(boundKey(pos, WHITE, 5), 300, false);
    probeSearch(BLACK, 5, 1, 0, 1);
    EXPECT_GT(pos.nodes, 1u) << "the same board with Black to move is another position";
}

TEST(SearchTables, HashMoveIsTriedFirstAtAnyDepthForItsSideOnly) {
    // A stored move is searched first; in a window that any move beats it
    // makes the cut-off and becomes the killer of its ply. h2h3 would
    // otherwise come late in the start position's quiet moves.
    setPosition(kStart);
    const Move h2h3 = legalMove("h2h3");
    for (int depth : {1, 3, 5}) {
        freshSearch();
        storeMove(repetitionKey(pos, WHITE), h2h3);
        EXPECT_EQ(probeSearch(WHITE, depth, 1, -31001, 0), -31000) << depth;
        EXPECT_EQ(pos.killer[1], h2h3) << "depth " << depth;

        freshSearch();
        probeSearch(WHITE, depth, 1, -31001, 0);
        EXPECT_NE(pos.killer[1], h2h3) << "without the entry another move comes first, depth " << depth;
    }
    // Stored for White, not found with Black to move.
    freshSearch();
    storeMove(repetitionKey(pos, WHITE), h2h3);
    EXPECT_EQ(probeMove(repetitionKey(pos, BLACK)), 0u);
    probeSearch(BLACK, 3, 1, -31001, 0);
    EXPECT_NE(pos.killer[1], h2h3);
}

TEST(SearchTables, UpperBoundCutsAtOrBelowAlphaElseOnlyStopsTheNullMove) {
    // White is a queen and a rook up: the null move cuts at once when allowed.
    setPosition("4k3/pp6/8/8/8/8/PPP5/1KRQ4 w - - 0 1");
    const int depth = 4, alpha = 0;

    freshSearch();
    storeBound(boundKey(pos, WHITE, depth), alpha, true);
    EXPECT_EQ(probeSearch(WHITE, depth, 1, alpha, 1), alpha);
    EXPECT_EQ(pos.nodes, 1u) << "an upper bound at alpha cuts";

    freshSearch();
    const int withNull = probeSearch(WHITE, depth, 1, alpha, 1);
    const uint64_t nodesWithNull = pos.nodes + pos.qnodes;
    freshSearch();
    const int withoutNull = probeSearch(WHITE, depth, 1, alpha, 0);
    const uint64_t nodesWithoutNull = pos.nodes + pos.qnodes;
    ASSERT_NE(nodesWithNull, nodesWithoutNull) << "the null move must matter in this position";

    freshSearch();
    storeBound(boundKey(pos, WHITE, depth), alpha + 50, true);
    const int withBound = probeSearch(WHITE, depth, 1, alpha, 1);
    EXPECT_EQ(pos.nodes + pos.qnodes, nodesWithoutNull) << "an upper bound above alpha switches the null move off";
    EXPECT_EQ(withBound, withoutNull);
    EXPECT_EQ(withNull, alpha + 1);
}

TEST(SearchTables, LowerBoundCutsAtOrAboveBetaOnly) {
    setPosition(kStart);
    for (int w : {40, 41}) {
        freshSearch();
        storeBound(boundKey(pos, WHITE, 3), w, false);
        probeSearch(WHITE, 3, 1, 40, 0);  // beta 41
        if (w >= 41)
            EXPECT_EQ(pos.nodes, 1u) << w;
        else
            EXPECT_GT(pos.nodes, 1u) << w;
    }
}

TEST(SearchTables, MateValueIsStoredAndReadBackUnchanged) {
    // A non-PV node at ply 2 finds Ra8 mate (31999 - 2) and stores that
    // lower bound as it is; a probe at ply 7 reads the same number.
    setPosition("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    freshSearch();
    EXPECT_EQ(probeSearch(WHITE, 2, 2, 31000, 0), 31001);
    int v = 0;
    bool upper = true;
    ASSERT_TRUE(probeBound(boundKey(pos, WHITE, 2), &v, &upper));
    EXPECT_EQ(v, 31997);
    EXPECT_FALSE(upper);

    // Window 31996..31997 at ply 7: only the unchanged 31997 cuts on the probe.
    EXPECT_EQ(probeSearch(WHITE, 2, 7, 31996, 0), 31997);
    EXPECT_EQ(pos.nodes, 1u);
}
