// Squares, bitboards, piece codes and the bit tables every other routine leans on.
#pragma once
#include <cstdint>

namespace kelvaris {

using u64 = uint64_t;

// Piece codes. Bit 2 marks sliders (and the en-passant marker), bit 0 the
// diagonal movers, bit 1 the straight movers among them.
constexpr int NONE = 0, PAWN = 1, KNIGHT = 2, KING = 3, ENP = 4, BISHOP = 5, ROOK = 6, QUEEN = 7;
constexpr int WHITE = 0, BLACK = 1;

extern u64 BIT[64];
extern int8_t LSB[65536];
extern uint8_t BITC[65536];
extern const char pieceChar[9];  // "*PNK.BRQ"

// Fills LSB, then BITC (start-up).
void _init_bittables();
// Fills BIT (start-up, before the attack tables).
void _init_bit();

int _slow_lsb(u64 x);
int _bitcnt(u64 x);
int _getpiece(char ch, int* colour);

inline u64 getLowestBit(u64 x) { return x & (0 - x); }

// x86 scans with the builtin (bsf/tzcnt). The ARM build defaults to the
// 16-bit tables: ARMv7 has no 64-bit trailing-zero count and libgcc's routine
// is slower than two table loads. Counting uses the tables unless the target
// has a popcount instruction (the hottest counting code also picks at run
// time, below).
#if defined(KELVARIS_TABLE_BITS)
inline int getLsb(u64 x) {
    const uint32_t lo = static_cast<uint32_t>(x);
    if (lo) {
        if (lo & 0xffff) return LSB[lo & 0xffff];
        return LSB[lo >> 16] | 16;
    }
    const uint32_t hi = static_cast<uint32_t>(x >> 32);
    if (hi & 0xffff) return LSB[hi & 0xffff] | 32;
    return LSB[hi >> 16] | 48;
}
#else
inline int getLsb(u64 x) { return x ? __builtin_ctzll(x) : (LSB[0] | 48); }
#endif

#if defined(KELVARIS_TABLE_BITS) || !defined(__POPCNT__)
inline int bitcnt(u64 x) {
    return BITC[x & 0xffff] + BITC[(x >> 16) & 0xffff] + BITC[(x >> 32) & 0xffff] + BITC[x >> 48];
}
#else
inline int bitcnt(u64 x) { return __builtin_popcountll(x); }
#endif

// Members of a set that seldom holds more than one or two (king-zone hits,
// protected pawns): without a popcount instruction, clearing bits until none
// is left beats four table loads.
#if defined(KELVARIS_TABLE_BITS) || !defined(__POPCNT__)
inline int bitcntSparse(u64 x) {
    int n = 0;
    for (; x; x &= x - 1) n++;
    return n;
}
#else
inline int bitcntSparse(u64 x) { return __builtin_popcountll(x); }
#endif

// Two ways to count, for code that is built in both. The portable x86 builds
// may not assume a popcount instruction; their hottest counting code (the
// evaluation, perft's last ply) is compiled a second time for processors
// that have one and picks at run time by hasPopcount.
struct TableBits {
    static int count(u64 x) { return bitcnt(x); }
    static int sparse(u64 x) { return bitcntSparse(x); }
};

#if !defined(KELVARIS_TABLE_BITS) && !defined(__POPCNT__) && (defined(__x86_64__) || defined(__i386__)) && \
    (defined(__linux__) || defined(_WIN32)) && defined(__GNUC__)
#define KELVARIS_POPCOUNT_DISPATCH 1
// The second build of a function: it may use popcnt, and everything inlined
// into it counts with it.
#define KELVARIS_POPCOUNT_TARGET __attribute__((target("popcnt")))
#define KELVARIS_ALWAYS_INLINE __attribute__((always_inline)) inline
struct HardBits {
    __attribute__((always_inline)) static int count(u64 x) { return __builtin_popcountll(x); }
    __attribute__((always_inline)) static int sparse(u64 x) { return __builtin_popcountll(x); }
};
#else
#define KELVARIS_ALWAYS_INLINE inline
#endif

// True when the dispatching code may take its popcount build (set by
// _init_bittables).
extern bool hasPopcount;

// Takes the lowest square out of a non-empty set. Clearing it with x & (x - 1)
// needs no table load and does not wait for the bit scan.
inline int pullLsb(u64* p) {
#if defined(KELVARIS_TABLE_BITS)
    const int s = getLsb(*p);
#else
    const int s = __builtin_ctzll(*p);
#endif
    *p &= *p - 1;
    return s;
}

inline int fileOf(int sq) { return sq & 7; }
inline int rankOf(int sq) { return sq >> 3; }

constexpr u64 FILE_A = 0x0101010101010101ULL, FILE_H = FILE_A << 7;

// A set of side c's pawns moved as a whole: one step forward, or to the
// capture square towards the a-file or towards the h-file. Each pawn has at
// most one of each capture square, so the two capture sets together hold
// every (pawn, target) pair once.
inline u64 pawnsStep(u64 p, int c) { return c == WHITE ? p << 8 : p >> 8; }
inline u64 pawnsWest(u64 p, int c) { return c == WHITE ? (p & ~FILE_A) << 7 : (p & ~FILE_A) >> 9; }
inline u64 pawnsEast(u64 p, int c) { return c == WHITE ? (p & ~FILE_H) << 9 : (p & ~FILE_H) >> 7; }
// The squares just behind a set, seen from side c: where pawns that could step onto it stand.
inline u64 pawnsBehind(u64 squares, int c) { return c == WHITE ? squares >> 8 : squares << 8; }

}  // namespace kelvaris
