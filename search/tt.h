// The bound table and the move table.
#pragma once
#include "board/moves.h"

namespace kelvaris {

constexpr int DB_BITS = 21, DP_BITS = 22;
extern u64 hashDB[1 << DB_BITS];
extern u64 hashDP[1 << DP_BITS];

constexpr u64 DB_INDEX = (1ULL << DB_BITS) - 1;
constexpr u64 DP_INDEX = (1ULL << DP_BITS) - 1;
constexpr u64 DB_UPPER = 1ULL << 16;

inline u64 boundKey(const Position& p, int side, int depth) {
    return p.hashb ^ hashxor[KEY_STATE_WHITE + p.flags] ^ hashxor[KEY_DEPTH + 2 * depth + side];
}

void clearTables();

// A bound entry: score + 32768 in bits 0-15, the upper-bound bit, key bits 21-63.
inline void storeBound(u64 key, int score, bool upper) {
    hashDB[key & DB_INDEX] = (key & ~DB_INDEX) | static_cast<u64>(score + 32768) | (upper ? DB_UPPER : 0);
}
// Returns true on a match and sets *score and *upper.
inline bool probeBound(u64 key, int* score, bool* upper) {
    const u64 e = hashDB[key & DB_INDEX];
    if ((e ^ key) > DB_INDEX) return false;
    *score = static_cast<int>(e & 0xffff) - 32768;
    *upper = (e & DB_UPPER) != 0;
    return true;
}

inline void storeMove(u64 key, Move m) { hashDP[key & DP_INDEX] = (key & ~DP_INDEX) | m; }
inline Move probeMove(u64 key) {
    const u64 e = hashDP[key & DP_INDEX];
    return (e ^ key) < (DP_INDEX + 1) ? static_cast<Move>(e & DP_INDEX) : 0;
}

}  // namespace kelvaris
