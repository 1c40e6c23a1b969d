#include "search/tt.h"

#include <new>
#include <thread>

#include "platform/memory.h"

namespace kelvaris {

HashTables tables;
static void* block;   // both tables, the bound table first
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
    void* fresh = allocateLarge(static_cast<size_t>(bytes));
    if (!fresh) return false;
    if (block) freeLarge(block);
    block = fresh;
    tables.db = static_cast<Entry*>(block);
    tables.dp = tables.db + db;
    tables.dbMask = db - 1;
    tables.dpMask = dp - 1;
    sizeMb = mb;
    clearTables();
    return true;
}

int64_t hashSizeMb() { return sizeMb; }

// Makes entries [from, to) of both tables, as one range, zero words.
static void clearRange(Entry* first, u64 from, u64 to) {
    for (u64 i = from; i < to; i++) new (&first[i]) Entry(0);
}

void clearTables() {
    if (!block && !setHashSize(DEFAULT_HASH_MB)) return;
    const u64 n = tables.dbMask + 1 + tables.dpMask + 1;
    Entry* first = tables.db;
    // Beyond the default size, clearing on one core would take seconds.
    unsigned workers = 1;
#if !defined(__EMSCRIPTEN__)
    if (n * sizeof(Entry) > (u64{64} << 20)) {
        workers = std::thread::hardware_concurrency();
        if (workers > 16) workers = 16;
        if (workers < 1) workers = 1;
    }
#endif
    if (workers == 1) {
        clearRange(first, 0, n);
        return;
    }
#if !defined(__EMSCRIPTEN__)
    std::thread helpers[16];
    const u64 share = n / workers;
    for (unsigned w = 1; w < workers; w++) helpers[w] = std::thread(clearRange, first, w * share, (w + 1 == workers) ? n : (w + 1) * share);
    clearRange(first, 0, share);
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
