#include "search/tt.h"

#include <cassert>
#include <new>
#include <system_error>
#include <thread>

#include "platform/cores.h"
#include "platform/memory.h"
#include "search/pool.h"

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
    assert(!searchUnderWay() && "the tables change between searches");
    if (searchUnderWay()) return false;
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

void clearTables(int workers) {
    assert(!searchUnderWay() && "the tables change between searches");
    if (searchUnderWay()) return;
    if (!block && !setHashSize(DEFAULT_HASH_MB)) return;
    const u64 n = tables.dbMask + 1 + tables.dpMask + 1;
    Entry* first = tables.db;
#if defined(__EMSCRIPTEN__)
    workers = 1;
#else
    // Beyond the default size, clearing on one core would take seconds.
    if (workers < 1) workers = n * sizeof(Entry) > (u64{64} << 20) ? usableCores() : 1;
    if (workers > MAX_CLEAR_THREADS) workers = MAX_CLEAR_THREADS;
#endif
    if (workers == 1) {
        clearRange(first, 0, n);
        return;
    }
#if !defined(__EMSCRIPTEN__)
    std::thread helpers[MAX_CLEAR_THREADS];
    const u64 share = n / static_cast<u64>(workers);
    // The last one clears the rest too: n need not divide.
    int started = 1;
    for (int w = 1; w < workers; w++, started++) {
        const u64 from = static_cast<u64>(w) * share, to = w + 1 == workers ? n : from + share;
        try {
            helpers[w] = std::thread(clearRange, first, from, to);
        } catch (const std::system_error&) {
            // Refused a thread: this one clears what is left.
            clearRange(first, from, n);
            break;
        }
    }
    clearRange(first, 0, share);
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
