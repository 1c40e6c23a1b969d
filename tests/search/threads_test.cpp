// The search with helper threads, in one process (the ThreadSanitizer build
// runs these too), and the tables at sizes other than the default.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bench/bench_positions.h"
#include "movegen/generate.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "search/pool.h"
#include "search/tt.h"
#include "support/engine_setup.h"
#include "support/no_room.h"

namespace {

// A front end that stops the search after a number of polls, so that a
// search with no other limit ends without a clock the test depends on.
struct StopAfter : SearchHost {
    int polls;
    int reports = 0;
    explicit StopAfter(int n) : polls(n) {}
    int inputCheck(SearchLimits&) override { return --polls <= 0; }
    int iterationReport(const SearchThread&, int) override {
        reports++;
        return 0;
    }
};

struct ThreadCount {
    explicit ThreadCount(int n) { EXPECT_EQ(setThreadCount(n), n); }
    ~ThreadCount() { setThreadCount(1); }
};

// Searches the position with the pool as the game does; the move it leaves.
Move searchWith(const char* fen, SearchLimits& limits, SearchHost* host) {
    setPosition(fen);
    newSearch(mainThread());
    limits.starttime = getTime();
    Ordering ordering{};
    searchRoot(pos, ordering, limits, host);
    return mainThread().pv[0][0];
}

const char* const kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// A front end that, in the middle of a search, asks for what only the time
// between searches may change.
struct MeddlingHost : SearchHost {
    int threadsGot = 0;
    bool resized = true;
    int inputCheck(SearchLimits&) override {
        threadsGot = setThreadCount(4);
        resized = setHashSize(16);
        clearTables();
        return 1;
    }
    int iterationReport(const SearchThread&, int) override { return 0; }
};

}  // namespace

const SearchProfile kProfiles[] = {SearchProfile::Classic, SearchProfile::Extended};

TEST(Threads, HelpersSearchTheRootAndTheMainThreadChoosesALegalMove) {
    initEngineTables();
    clearTables();
    for (SearchProfile profile : kProfiles)
    for (int n : {2, 4}) {
        ThreadCount threads(n);
        SearchLimits limits;
        limits.depth = 7;
        limits.profile = profile;
        const Move best = searchWith(kKiwipete, limits, nullptr);
        EXPECT_TRUE(isLegalMove(pos, best, pos.onmove)) << n << " threads, " << profileName(profile);
        EXPECT_EQ(mainThread().iter, 8) << "the main thread completes its depth";
        // Every thread counted nodes, and the counts add up once all are idle.
        const NodeCounts c = searchCounts();
        EXPECT_GT(c.nodes, mainThread().nodes) << n << " threads";
        EXPECT_GE(c.qnodes, mainThread().qnodes);
    }
}

TEST(Threads, StopReachesEveryThreadAtOnce) {
    initEngineTables();
    ThreadCount threads(4);
    for (SearchProfile profile : kProfiles) {
    SearchLimits limits;
    limits.profile = profile;
    limits.nostop = true;  // as "go infinite": only input ends it
    StopAfter host(50);
    const Move best = searchWith(kKiwipete, limits, &host);
    EXPECT_LE(host.polls, 0) << "the host stopped it";
    EXPECT_TRUE(isLegalMove(pos, best, pos.onmove));
    // searchRoot returns only when the helpers are idle: their counts hold still.
    const NodeCounts a = searchCounts();
    const NodeCounts b = searchCounts();
    EXPECT_EQ(a.nodes + a.qnodes, b.nodes + b.qnodes);
    }
}

TEST(Threads, NodeLimitHoldsForAllThreadsTogether) {
    initEngineTables();
    for (SearchProfile profile : kProfiles)
    for (int n : {1, 3}) {
        ThreadCount threads(n);
        for (uint64_t limit : {20000u, 200000u}) {
            SearchLimits limits;
            limits.profile = profile;
            limits.nodes = limit;
            searchWith(kKiwipete, limits, nullptr);
            const NodeCounts c = searchCounts();
            // Each thread stops at its share of the limit.
            EXPECT_LE(c.nodes + c.qnodes, limit + 1000) << n << " threads, limit " << limit << ", " << profileName(profile);
            EXPECT_GE(c.nodes + c.qnodes, limit) << n << " threads, limit " << limit << ", " << profileName(profile);
            EXPECT_EQ(limits.nodes, limit) << "the caller's limits are as they were";
        }
    }
}

TEST(Threads, BackAtOneThreadTheSearchIsTheSingleThreadedOne) {
    // A pool that was larger and is back at one thread searches exactly as
    // the engine always has: the start position three plies short of its
    // bench depth counts what the bench signature test expects.
    initEngineTables();
    { ThreadCount threads(3); }
    SearchLimits limits;
    limits.depth = kelvaris_bench::kPositions[0].depth - 3;
    kelvaris_bench::clearSearchMemory(mainThread());
    searchWith(kelvaris_bench::kPositions[0].fen, limits, nullptr);
    const NodeCounts c = searchCounts();
    EXPECT_EQ(c.nodes + c.qnodes, 107954u);
}

TEST(HashSize, EveryTableSizeKeepsTheEntryLayout) {
    initEngineTables();
    const u64 key = 0x9e3779b97f4a7c15ULL, other = 0xc2b2ae3d27d4eb4fULL;
    const Move m = makeMove(sq("e7"), sq("f8"), KNIGHT, PAWN, BLACK, ROOK);
    for (int mb : {1, 3, 48, 100}) {
        ASSERT_TRUE(setHashSize(mb)) << mb;
        EXPECT_EQ(hashSizeMb(), mb);
        const u64 bytes = (tables.dbMask + 1 + tables.dpMask + 1) * sizeof(Entry);
        EXPECT_LE(bytes, static_cast<u64>(mb) << 20) << "the tables fit in what was asked for";
        EXPECT_GT(bytes, (static_cast<u64>(mb) << 20) / 2) << "and use most of it";
        EXPECT_EQ(tables.dpMask + 1, 2 * (tables.dbMask + 1)) << "two thirds for moves, a third for bounds";
        // The whole move word and its key check survive at every size,
        // however few bits the slot takes.
        storeMove(key, m);
        EXPECT_EQ(probeMove(key), m) << mb;
        EXPECT_EQ(probeMove(key ^ (1ULL << 40)), 0u) << mb;
        storeBound(other, -31990, true);
        int v = 0;
        bool upper = false;
        ASSERT_TRUE(probeBound(other, &v, &upper)) << mb;
        EXPECT_EQ(v, -31990);
        EXPECT_TRUE(upper);
        EXPECT_FALSE(probeBound(other ^ (1ULL << 63), &v, &upper));
        clearTables();
        EXPECT_EQ(probeMove(key), 0u) << "cleared";
    }
    EXPECT_TRUE(setHashSize(DEFAULT_HASH_MB));
    EXPECT_EQ(tables.dbMask + 1, 1u << 21) << "the default sizes are the engine's old ones";
    EXPECT_EQ(tables.dpMask + 1, 1u << 22);
}

TEST(HashSize, MemoryThatCannotBeHadKeepsTheOldTables) {
    initEngineTables();
    ASSERT_TRUE(setHashSize(DEFAULT_HASH_MB));
    const Entry* db = tables.db;
    storeMove(12345, 77);
    // More than the machine has.
    const uint64_t physical = physicalMemory();
    if (!physical || physical >= static_cast<uint64_t>(MAX_HASH_MB) << 20)
        GTEST_SKIP() << "this machine has room for the largest tables";
    EXPECT_FALSE(setHashSize(MAX_HASH_MB));
    EXPECT_EQ(tables.db, db);
    EXPECT_EQ(hashSizeMb(), DEFAULT_HASH_MB);
    EXPECT_EQ(probeMove(12345), 77u) << "the old tables, with their contents";
    clearTables();
}

TEST(Threads, ARefusedThreadLeavesTheCountAsItWas) {
#if defined(KELVARIS_NO_ROOM)
    initEngineTables();
    ThreadCount threads(3);
    int got = 0;
    bool inForce = false;
    {
        // More than the system keeps stacks of ended threads for.
        NoRoomForThreads tight;
        inForce = tight.inForce;
        if (inForce) got = setThreadCount(MAX_THREADS);
    }
    if (!inForce) GTEST_SKIP() << "the address space cannot be limited here";
    EXPECT_EQ(got, 3);
    EXPECT_EQ(threadCount(), 3);
    // The helpers that were there still search.
    SearchLimits limits;
    limits.depth = 6;
    const Move best = searchWith(kKiwipete, limits, nullptr);
    EXPECT_TRUE(isLegalMove(pos, best, pos.onmove));
    EXPECT_GT(searchCounts().nodes, mainThread().nodes);
#else
    GTEST_SKIP() << "needs Linux's address-space limit, without a sanitizer";
#endif
}

// Threads and tables change only between searches: asked during one, they
// refuse (and a debug build stops at the fault).
TEST(Threads, ThreadsAndTablesStayAsTheyAreDuringASearch) {
    initEngineTables();
    ASSERT_TRUE(setHashSize(DEFAULT_HASH_MB));
    SearchLimits limits;
    limits.nostop = true;
    MeddlingHost host;
#ifdef NDEBUG
    const Entry* db = tables.db;
    // Marks in slots the short search below is unlikely to reach.
    for (u64 k = 1; k <= 16; k++) storeMove(k * 0x9e3779b97f4a7c15ULL, static_cast<Move>(100 + k));
    searchWith(kKiwipete, limits, &host);
    EXPECT_EQ(host.threadsGot, 1);
    EXPECT_EQ(threadCount(), 1);
    EXPECT_FALSE(host.resized);
    EXPECT_EQ(tables.db, db);
    EXPECT_EQ(hashSizeMb(), DEFAULT_HASH_MB);
    int kept = 0;
    for (u64 k = 1; k <= 16; k++) kept += probeMove(k * 0x9e3779b97f4a7c15ULL) == static_cast<Move>(100 + k);
    EXPECT_GE(kept, 12) << "not cleared";
    // Between searches they are the caller's again.
    EXPECT_EQ(setThreadCount(2), 2);
    EXPECT_EQ(setThreadCount(1), 1);
#else
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(searchWith(kKiwipete, limits, &host), "between searches");
#endif
}

TEST(HashSize, AResizeFreesTheOldTables) {
    initEngineTables();
    ASSERT_TRUE(setHashSize(DEFAULT_HASH_MB));
    const int before = largeBlocksInUse();
    EXPECT_EQ(before, 1);
    for (int mb : {8, 100, 1, DEFAULT_HASH_MB}) {
        ASSERT_TRUE(setHashSize(mb));
        EXPECT_EQ(largeBlocksInUse(), before) << mb << " MB";
    }
}

TEST(HashSize, TheParallelClearReachesEveryEntry) {
    initEngineTables();
    // Above the default size the clear is shared out; 7 threads leave a
    // remainder that the last one must take.
    ASSERT_TRUE(setHashSize(100));
    const u64 n = tables.dbMask + 1 + tables.dpMask + 1;
    for (int workers : {0, 7, 3, 1}) {
        for (u64 i = 0; i < n; i++) tables.db[i].store(i | 1, std::memory_order_relaxed);
        clearTables(workers);
        u64 left = 0, last = 0;
        for (u64 i = 0; i < n; i++)
            if (tables.db[i].load(std::memory_order_relaxed)) {
                left++;
                last = i;
            }
        EXPECT_EQ(left, 0u) << workers << " threads; the last one left is entry " << last << " of " << n;
    }
    ASSERT_TRUE(setHashSize(DEFAULT_HASH_MB));
}

TEST(HashSize, HashfullCountsThousandths) {
    initEngineTables();
    ASSERT_TRUE(setHashSize(DEFAULT_HASH_MB));
    for (int used : {0, 1, 500, 999, 1000}) {
        clearTables();
        for (int i = 0; i < used; i++) tables.dp[i].store(1, std::memory_order_relaxed);
        EXPECT_EQ(hashfull(), used);
    }
    clearTables();
}
