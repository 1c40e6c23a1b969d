// The extended search's table: what an entry keeps, which entry a store
// replaces, mate values relative to the position, and words torn by another
// thread that must not pass as an entry.
#include <gtest/gtest.h>

#include "search/xtable.h"
#include "support/engine_setup.h"

namespace {

// Keys that fall into one cluster: the cluster comes from the high half.
u64 keyInCluster(u64 cluster, u64 low) { return (cluster << 32) | low; }

}  // namespace

TEST(ExtendedTable, EntriesKeepEveryField) {
    initEngineTables();
    clearTables();
    const Move m = makeMove(sq("e7"), sq("f8"), KNIGHT, PAWN, BLACK, ROOK);
    const struct {
        Move move;
        int score, eval, depth;
        XBound bound;
    } cases[] = {{m, -31990, 25, 0, XB_UPPER}, {m, 31000, XNO_EVAL, 63, XB_LOWER}, {0, 0, -1200, 7, XB_EXACT},
                 {MOVE_MASK, 32767, 32767, 1, XB_LOWER}};
    u64 key = 0x9e3779b97f4a7c15ULL;
    for (const auto& c : cases) {
        key = key * 6364136223846793005ULL + 1442695040888963407ULL;
        xStore(key, c.move, c.score, c.eval, c.depth, c.bound);
        XEntry e;
        ASSERT_TRUE(xProbe(key, &e)) << c.score;
        EXPECT_EQ(e.move, c.move);
        EXPECT_EQ(e.score, c.score);
        EXPECT_EQ(e.eval, c.eval);
        EXPECT_EQ(e.depth, c.depth);
        EXPECT_EQ(e.bound, c.bound);
        EXPECT_FALSE(xProbe(key ^ 1, &e)) << "every key bit is checked";
        EXPECT_FALSE(xProbe(key ^ (1ULL << 63), &e));
    }
    clearTables();
    XEntry e;
    EXPECT_FALSE(xProbe(key, &e)) << "cleared with the classic tables";
}

TEST(ExtendedTable, AStoreReplacesTheShallowestOtherEntryAndKeepsDeeperBounds) {
    initEngineTables();
    clearTables();
    const u64 c = 12345;
    // A full cluster: depths 9, 3, 12, 6.
    const int depths[XCLUSTER] = {9, 3, 12, 6};
    for (int i = 0; i < XCLUSTER; i++) xStore(keyInCluster(c, i + 1), 0, 100 + i, 0, depths[i], XB_LOWER);
    ASSERT_EQ(xCluster(keyInCluster(c, 1)), xCluster(keyInCluster(c, 99)));
    xStore(keyInCluster(c, 99), 0, 7, 0, 5, XB_UPPER);
    XEntry e;
    EXPECT_TRUE(xProbe(keyInCluster(c, 99), &e));
    EXPECT_FALSE(xProbe(keyInCluster(c, 2), &e)) << "the depth-3 entry gave way";
    for (int i : {1, 3, 4}) EXPECT_TRUE(xProbe(keyInCluster(c, i), &e)) << i;

    // The same position: a much shallower bound keeps the deeper one, an
    // exact value or one of a later search replaces it, and a store without
    // a move keeps the move known.
    const Move m = makeMove(sq("g1"), sq("f3"), 0, KNIGHT, WHITE, 0);
    const u64 k = keyInCluster(c, 3);
    xStore(k, m, 50, 0, 12, XB_LOWER);
    xStore(k, 0, -20, 0, 4, XB_UPPER);
    ASSERT_TRUE(xProbe(k, &e));
    EXPECT_EQ(e.depth, 12);
    EXPECT_EQ(e.score, 50);
    xStore(k, 0, 30, 0, 11, XB_UPPER);
    ASSERT_TRUE(xProbe(k, &e));
    EXPECT_EQ(e.depth, 11) << "within two plies it is replaced";
    EXPECT_EQ(e.move, m) << "and keeps its move";
    xStore(k, 0, -5, 0, 2, XB_EXACT);
    ASSERT_TRUE(xProbe(k, &e));
    EXPECT_EQ(e.bound, XB_EXACT);
    xStore(k, m, 60, 0, 10, XB_LOWER);
    xAge++;
    xStore(k, 0, 1, 0, 1, XB_UPPER);
    ASSERT_TRUE(xProbe(k, &e));
    EXPECT_EQ(e.depth, 1) << "an old search's entry gives way";
    clearTables();
}

TEST(ExtendedTable, TornWordsAreNoEntry) {
    initEngineTables();
    clearTables();
    const u64 a = 0x0123456789abcdefULL, b = a ^ 0xff;  // one cluster, two keys
    xStore(a, 0, 10, 0, 5, XB_LOWER);
    Entry* c = xCluster(a);
    // The data word of another store under the key word of this one, as a
    // thread may see while another writes.
    c[1].store(xPack(0, -400, 0, 20, XB_EXACT), std::memory_order_relaxed);
    XEntry e;
    EXPECT_FALSE(xProbe(a, &e));
    EXPECT_FALSE(xProbe(b, &e));
    clearTables();
}

TEST(ExtendedTable, MateValuesCountFromThePosition) {
    // Mated in 3 plies from a node at ply 5 is the same position's value
    // wherever it is met; other values pass unchanged.
    for (int v : {31999 - 8, -(32000 - 8), 31000, -31000, 30999, 0, -250})
        for (int ply : {0, 5, 40}) EXPECT_EQ(xFromTable(xToTable(v, ply), ply), v) << v << " at ply " << ply;
    EXPECT_EQ(xFromTable(xToTable(31999 - 8, 5), 3), 31999 - 6) << "two plies nearer the root, two plies sooner";
    EXPECT_EQ(xToTable(250, 9), 250);
}
