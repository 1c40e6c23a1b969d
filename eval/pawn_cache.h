// The pawns' share of the tuned evaluation, kept per search thread: the
// pawn structure changes at few of the moves a search makes, so most
// positions find their pawns' terms already summed.
#pragma once
#include <cstdint>
#include "board/bitboard.h"

namespace kelvaris {

// One pawn structure: the two sides' pawns (the key itself, so that two
// structures never share an entry), their passed pawns and the weighted sum
// of the terms that depend on the pawns alone, White's minus Black's, both
// halves packed as the evaluation adds them. An entry of zeros is the right
// one for a board without pawns.
struct PawnEntry {
    u64 pawns[2];
    u64 passed;
    int32_t sum;
    int32_t unused;
};
static_assert(sizeof(PawnEntry) == 32, "two entries a cache line");

constexpr int PAWN_CACHE_BITS = 13;  // 8192 entries, 256 KB a thread

struct PawnCache {
    PawnEntry entries[1 << PAWN_CACHE_BITS];

    PawnEntry& slot(u64 white, u64 black) {
        const u64 h = (white ^ (black * 0x9E3779B97F4A7C15ULL)) * 0xFF51AFD7ED558CCDULL;
        return entries[h >> (64 - PAWN_CACHE_BITS)];
    }
};

}  // namespace kelvaris
