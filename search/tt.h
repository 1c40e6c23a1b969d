// The bound table and the move table, shared by every search thread. Each
// entry is one 64-bit word holding its own key check, written and read as a
// relaxed atomic: a thread sees either the old word or the new, whole.
#pragma once
#include <atomic>
#include <cstdint>
#include "board/moves.h"

namespace kelvaris {

using Entry = std::atomic<uint64_t>;
static_assert(sizeof(Entry) == 8 && Entry::is_always_lock_free, "one lock-free word per entry");

// Bound entry: score + 32768 in bits 0-15, the upper-bound bit 16, the
// bound key's bits 21-63 above. Move entry: the move word in the low bits,
// the repetition key's bits 22-63 above. The layouts do not depend on the
// tables' sizes: the slot takes the low bits of the key, the check the high
// ones, whatever the number of slots.
constexpr int DB_KEY_SHIFT = 21, DP_KEY_SHIFT = 22;
constexpr u64 DB_LOW = (1ULL << DB_KEY_SHIFT) - 1, DP_LOW = (1ULL << DP_KEY_SHIFT) - 1;
constexpr u64 DB_UPPER = 1ULL << 16;
static_assert(MOVE_BITS <= DP_KEY_SHIFT, "a move word fits below the move table's key bits");

// Megabytes for the two tables together: the move table takes two thirds,
// the bound table one third, each a power of two in entries.
// The browser's memory never shrinks once grown: its build starts smaller.
#if defined(__EMSCRIPTEN__)
constexpr int DEFAULT_HASH_MB = 16;
#else
constexpr int DEFAULT_HASH_MB = 48;
#endif
// The bench's counts are those of the tables of the engine's first versions.
constexpr int BENCH_HASH_MB = 48;
constexpr int MIN_HASH_MB = 1;
#if UINTPTR_MAX > 0xffffffffu
constexpr int MAX_HASH_MB = 65536;
#else
constexpr int MAX_HASH_MB = 1024;
#endif

struct HashTables {
    Entry* db = nullptr;
    Entry* dp = nullptr;
    u64 dbMask = 0, dpMask = 0;  // entries - 1
};
extern HashTables tables;

// Makes empty tables for mb megabytes (clamped to MIN_HASH_MB..MAX_HASH_MB),
// at once whatever their size: the memory is the system's fresh memory; the
// old tables are freed. False when the memory cannot be had, or a search is
// under way (a fault of the caller, asserted in debug builds): the old
// tables stay.
bool setHashSize(int64_t mb);
// The megabytes the tables use now.
int64_t hashSizeMb();
// Every entry to zero, the default tables first made if there are none; not
// while a search is under way (asserted in debug builds). With workers 0,
// where the system can take the pages back, that is all; otherwise tables
// larger than the default are cleared by hand by as many threads as workers
// (0: as the cores the process may run on; at most MAX_CLEAR_THREADS), and
// "quit" or the end of input leaves them half done.
constexpr int MAX_CLEAR_THREADS = 16;
void clearTables(int workers = 0);
// Thousandths of the move table's slots in use, from a sample of them.
int hashfull();

inline u64 boundKey(const Position& p, int side, int depth) {
    return p.hashb ^ hashxor[KEY_STATE_WHITE + p.flags] ^ hashxor[KEY_DEPTH + 2 * depth + side] ^ rookKey(p);
}

inline Entry& boundSlot(u64 key) { return tables.db[key & tables.dbMask]; }
inline Entry& moveSlot(u64 key) { return tables.dp[key & tables.dpMask]; }

inline void storeBound(u64 key, int score, bool upper) {
    boundSlot(key).store((key & ~DB_LOW) | static_cast<u64>(score + 32768) | (upper ? DB_UPPER : 0),
                         std::memory_order_relaxed);
}
// Returns true on a match and sets *score and *upper.
inline bool probeBound(u64 key, int* score, bool* upper) {
    const u64 e = boundSlot(key).load(std::memory_order_relaxed);
    if ((e ^ key) > DB_LOW) return false;
    *score = static_cast<int>(e & 0xffff) - 32768;
    *upper = (e & DB_UPPER) != 0;
    return true;
}

inline void storeMove(u64 key, Move m) { moveSlot(key).store((key & ~DP_LOW) | m, std::memory_order_relaxed); }
inline Move probeMove(u64 key) {
    const u64 e = moveSlot(key).load(std::memory_order_relaxed);
    return (e ^ key) <= DP_LOW ? static_cast<Move>(e & DP_LOW) : 0;
}

}  // namespace kelvaris
