// Fixed pseudo-random keys and the position keys made from them.
#pragma once
#include <cstdint>
#include "board/bitboard.h"

namespace kelvaris {

extern u64 hashxor[4096];

// Fills hashxor from a fixed generator, the same numbers in every build.
void _init_hashxor();

constexpr int KEY_STATE_WHITE = 1024;  // + flags
constexpr int KEY_DEPTH = 2048;        // + 2 * depth + side
constexpr int KEY_STATE_BLACK = 3072;  // + flags

inline u64 pieceKey(int piece, int colour, int sq) { return hashxor[piece * 64 + colour * 512 + sq]; }

}  // namespace kelvaris
