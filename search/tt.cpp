#include "search/tt.h"

#include <thread>

#include "platform/input.h"
#include "platform/memory.h"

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
    return true;
}

int64_t hashSizeMb() { return sizeMb; }

// Entries cleared by hand between two looks at the input: a few milliseconds.
constexpr u64 CLEAR_STEP = u64{1} << 20;

// Clears the steps of both tables' entries (as one range) that are left,
// taking them one at a time; the one that listens stops them all when
// "quit" or the end of input comes.
static void clearSteps(std::atomic<u64>* nextStep, std::atomic<bool>* stop, bool listens) {
    Entry* first = tables.db;
    const u64 n = tables.dbMask + 1 + tables.dpMask + 1;
    for (;;) {
        const u64 from = nextStep->fetch_add(1, std::memory_order_relaxed) * CLEAR_STEP;
        if (from >= n || stop->load(std::memory_order_relaxed)) return;
        const u64 to = n - from < CLEAR_STEP ? n : from + CLEAR_STEP;
        for (u64 i = from; i < to; i++) first[i].store(0, std::memory_order_relaxed);
        if (listens && inputEnding()) stop->store(true, std::memory_order_relaxed);
    }
}

void clearTables() {
    if (!block) {
        setHashSize(DEFAULT_HASH_MB);
        return;
    }
    // Where the system takes the pages back, that costs only the pages the
    // searches have touched.
    if (zeroLarge(block, blockBytes)) return;
    // Written by hand. Left half done when the session ends, the tables
    // hold entries of earlier searches, as they always may.
    std::atomic<u64> nextStep{0};
    std::atomic<bool> stop{false};
    unsigned workers = 1;
#if !defined(__EMSCRIPTEN__)
    // Beyond the default size, clearing on one core would take seconds.
    if (blockBytes > (size_t{64} << 20)) {
        workers = std::thread::hardware_concurrency();
        if (workers > 16) workers = 16;
        if (workers < 1) workers = 1;
    }
    std::thread helpers[16];
    for (unsigned w = 1; w < workers; w++) helpers[w] = std::thread(clearSteps, &nextStep, &stop, false);
#endif
    clearSteps(&nextStep, &stop, true);
#if !defined(__EMSCRIPTEN__)
    for (unsigned w = 1; w < workers; w++) helpers[w].join();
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
