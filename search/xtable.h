// The extended search's table: one entry keeps a position's bound, its
// kind, the depth it was searched to, the best move and the static
// evaluation, so that a bound from a deeper search serves a shallower one and
// one cache miss brings everything. It lives in the same memory as the
// classic search's two tables (the Hash setting sizes both), seen as clusters
// of four entries, each cluster one 64-byte line. Nothing of the classic
// tables' layout changes; a game that switches searches only finds the other
// search's words as misses.
#pragma once
#include "search/tt.h"

namespace kelvaris {

enum XBound : uint8_t { XB_NONE = 0, XB_UPPER = 1, XB_LOWER = 2, XB_EXACT = 3 };

// An entry as two words, the key word holding key ^ data, so that a word torn
// by another thread's store fails the key check instead of passing as data.
// Data: move bits 0-21, score + 32768 bits 22-37, eval + 32768 bits 38-53,
// depth bits 54-59, bound bits 60-61, age bits 62-63.
struct XEntry {
    Move move;
    int score, eval, depth;
    XBound bound;
};
constexpr int XCLUSTER = 4;
static_assert(XCLUSTER * 2 * sizeof(Entry) == 64, "a cluster is one cache line");
constexpr int XNO_EVAL = -32768;

// Searches since the game began, two bits of it in each entry written: older
// entries give way first.
extern unsigned xAge;

inline u64 xClusterCount() { return (tables.dbMask + 1 + tables.dpMask + 1) / (2 * XCLUSTER); }
inline Entry* xCluster(u64 key) {
    // Both tables together are not a power of two in entries: the index is
    // a fixed-point product (fewer than 2^32 clusters, so it fits 64 bits).
    const u64 i = ((key >> 32) * xClusterCount()) >> 32;
    return tables.db + 2 * XCLUSTER * i;
}

inline u64 xPack(Move m, int score, int eval, int depth, XBound b) {
    return static_cast<u64>(m & MOVE_MASK) | static_cast<u64>(score + 32768) << 22 |
           static_cast<u64>(eval + 32768) << 38 | static_cast<u64>(depth & 63) << 54 | static_cast<u64>(b) << 60 |
           static_cast<u64>(xAge & 3) << 62;
}

inline bool xProbe(u64 key, XEntry* e) {
    Entry* c = xCluster(key);
    for (int i = 0; i < XCLUSTER; i++) {
        const u64 data = c[2 * i + 1].load(std::memory_order_relaxed);
        if ((c[2 * i].load(std::memory_order_relaxed) ^ data) != key || !data) continue;
        e->move = static_cast<Move>(data & MOVE_MASK);
        e->score = static_cast<int>((data >> 22) & 0xffff) - 32768;
        e->eval = static_cast<int>((data >> 38) & 0xffff) - 32768;
        e->depth = static_cast<int>((data >> 54) & 63);
        e->bound = static_cast<XBound>((data >> 60) & 3);
        return true;
    }
    return false;
}

// Keeps the entry of this key, else takes the shallowest or oldest of the
// cluster; a store without a move keeps the move the entry had.
inline void xStore(u64 key, Move m, int score, int eval, int depth, XBound b) {
    Entry* c = xCluster(key);
    int slot = 0, worst = 1 << 30;
    for (int i = 0; i < XCLUSTER; i++) {
        const u64 data = c[2 * i + 1].load(std::memory_order_relaxed);
        const u64 k = c[2 * i].load(std::memory_order_relaxed) ^ data;
        if (!data || k == key) {
            if (k == key && data) {
                // A shallower bound without a move does not replace a deeper one's.
                const int had = static_cast<int>((data >> 54) & 63);
                if (b != XB_EXACT && depth + 2 < had && ((data >> 62) & 3) == (xAge & 3)) return;
                if (!m) m = static_cast<Move>(data & MOVE_MASK);
            }
            slot = i;
            break;
        }
        const int age = ((xAge - static_cast<unsigned>(data >> 62)) & 3);
        const int value = static_cast<int>((data >> 54) & 63) - 8 * age;
        if (value < worst) {
            worst = value;
            slot = i;
        }
    }
    const u64 data = xPack(m, score, eval, depth, b);
    c[2 * slot + 1].store(data, std::memory_order_relaxed);
    c[2 * slot].store(key ^ data, std::memory_order_relaxed);
}

// Mate scores in the table count from the position, not from the root.
constexpr int XMATE = 31000;
inline int xToTable(int v, int ply) { return v >= XMATE ? v + ply : (v <= -XMATE ? v - ply : v); }
inline int xFromTable(int v, int ply) { return v >= XMATE ? v - ply : (v <= -XMATE ? v + ply : v); }

}  // namespace kelvaris
