#include "search/tt.h"

#include <atomic>
#include <cassert>
#include <system_error>
#include <thread>

#include "platform/cores.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "search/pool.h"

namespace kelvaris {

HashTables tables;
static void* block;   // both tables, the bound table first
static size_t blockBytes;
static int64_t sizeMb;

// Entries of the move table for mb megabytes: the largest power of two
// whose table takes at most two thirds of them.
static u64 moveEntriesFor(int64_t mb) {
    const u64 bytes = static_cast<u64>(mb) << 20;
    u64 n = 1;
    while (n * 2 * sizeof(Entry) <= bytes / 3 * 2) n *= 2;
    return n;
}

bool setHashSize(int64_t mb) {
    assert(!searchUnderWay() && "the tables change between searches");
    if (searchUnderWay()) return false;
    mb = mb < MIN_HASH_MB ? MIN_HASH_MB : (mb > MAX_HASH_MB ? MAX_HASH_MB : mb);
    const u64 dp = moveEntriesFor(mb), db = dp / 2;
    const u64 bytes = (db + dp) * sizeof(Entry);
    if (bytes > SIZE_MAX) return false;
    // Fresh memory reads as zeros: the tables start empty without a byte
    // written, whatever their size.
    void* fresh = allocateLarge(static_cast<size_t>(bytes));
    if (!fresh) return false;
    freeLarge(block, blockBytes);
    block = fresh;
    blockBytes = static_cast<size_t>(bytes);
    tables.db = static_cast<Entry*>(block);
    tables.dp = tables.db + db;
    tables.dbMask = db - 1;
    tables.dpMask = dp - 1;
    sizeMb = mb;
    // Once the old block is gone: handing it back and backing the new one
    // would wait for each other.
    backLarge(block, blockBytes);
    return true;
}

int64_t hashSizeMb() { return sizeMb; }

// Entries cleared by hand between two looks at the input: a few milliseconds.
constexpr u64 CLEAR_STEP = u64{1} << 20;

// The steps of both tables' entries (as one range) that are left, for the
// threads that clear them to take one at a time; the one that listens
// stops them all when "quit" or the end of input comes.
struct ClearSteps {
    std::atomic<u64> next{0};
    std::atomic<bool> stop{false};
};

static void clearSteps(ClearSteps* steps, bool listens) {
    Entry* first = tables.db;
    const u64 n = tables.dbMask + 1 + tables.dpMask + 1;
    for (;;) {
        const u64 from = steps->next.fetch_add(1, std::memory_order_relaxed) * CLEAR_STEP;
        if (from >= n || steps->stop.load(std::memory_order_relaxed)) return;
        const u64 to = n - from < CLEAR_STEP ? n : from + CLEAR_STEP;
        for (u64 i = from; i < to; i++) first[i].store(0, std::memory_order_relaxed);
        if (listens && inputEnding()) steps->stop.store(true, std::memory_order_relaxed);
    }
}

void clearTables(int workers) {
    assert(!searchUnderWay() && "the tables change between searches");
    if (searchUnderWay()) return;
    if (!block) {
        setHashSize(DEFAULT_HASH_MB);
        return;
    }
    // Where the system takes the pages back, that costs only the pages the
    // searches have touched; "quit" or the end of input stops it too.
    if (workers < 1 && zeroLarge(block, blockBytes, inputEnding)) return;
    // Written by hand. Left half done when the session ends, the tables
    // hold entries of earlier searches, as they always may.
    ClearSteps steps;
#if defined(__EMSCRIPTEN__)
    workers = 1;
#else
    // Beyond the default size, clearing on one core would take seconds.
    if (workers < 1) workers = blockBytes > (size_t{64} << 20) ? usableCores() : 1;
    if (workers > MAX_CLEAR_THREADS) workers = MAX_CLEAR_THREADS;
    std::thread helpers[MAX_CLEAR_THREADS];
    int started = 1;
    for (; started < workers; started++) {
        try {
            helpers[started] = std::thread(clearSteps, &steps, false);
        } catch (const std::system_error&) {
            break;  // refused a thread: the others take its steps
        }
    }
#endif
    clearSteps(&steps, true);
#if !defined(__EMSCRIPTEN__)
    for (int w = 1; w < started; w++) helpers[w].join();
#endif
}

int hashfull() {
    if (!block) return 0;
    // The first thousand slots stand for all: keys spread evenly.
    const u64 n = tables.dpMask + 1 < 1000 ? tables.dpMask + 1 : 1000;
    u64 used = 0;
    for (u64 i = 0; i < n; i++) used += tables.dp[i].load(std::memory_order_relaxed) != 0;
    return static_cast<int>(used * 1000 / n);
}

}  // namespace kelvaris
