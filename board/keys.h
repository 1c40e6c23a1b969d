// Fixed pseudo-random keys and the position keys made from them.
#pragma once
#include <cstdint>
#include "board/bitboard.h"

namespace kelvaris {

extern u64 hashxor[4096];

// The generator keeps 32-bit state; every result is cut to 32 bits so all
// builds draw the same numbers.
uint32_t _rand_32();
u64 _rand_64();
void _init_hashxor();

constexpr int KEY_STATE_WHITE = 1024;  // + flags
constexpr int KEY_DEPTH = 2048;        // + 2 * depth + side
constexpr int KEY_STATE_BLACK = 3072;  // + flags

inline u64 pieceKey(int piece, int colour, int sq) { return hashxor[piece * 64 + colour * 512 + sq]; }

}  // namespace kelvaris
