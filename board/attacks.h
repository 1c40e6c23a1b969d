// Precomputed move and attack tables, and the line keys that index the
// sliding-attack table without rotated boards.
#pragma once
#include "board/bitboard.h"

namespace kelvaris {

extern u64 bmask45[64], bmask135[64];
extern u64 nmoves[64], kmoves[64];
extern u64 pmoves[128];
extern u64 pcaps[384];
extern u64 pawnfile[128], pawnfree[128], pawnhelp[128];
extern int pawnprg[128];
extern int nmobil[64], kmobil[64];
extern int crevoke[64];

// rays: per line type a block of attack sets, and four blocks of x-ray sets
// above them; in each block a row of slots per square, one per line key.
// Outside Windows every key is even (bits 1-6), so a row holds key / 2 and
// the table is half the size; the Windows keys use bit 0 too.
#if defined(_WIN32)
constexpr int RAY_SLOTS = 128;
#else
constexpr int RAY_SLOTS = 64;
#endif
constexpr int RAY_BLOCK = 64 * RAY_SLOTS;
constexpr int RAY_RANK = 0, RAY_FILE = RAY_BLOCK, RAY_DIAG45 = 2 * RAY_BLOCK, RAY_DIAG135 = 3 * RAY_BLOCK;
constexpr int RAY_XRAY = 4 * RAY_BLOCK;
extern u64 rays[8 * RAY_BLOCK];

// The slot of line key k in a row.
inline int raySlot(int k) { return RAY_SLOTS == 128 ? k : k >> 1; }

// Offsets into pcaps: both capture squares at 0, then the a1-h8 and the h1-a8 one alone.
constexpr int PCAP_45 = 128, PCAP_135 = 256;

// Windows gathers a line's bits with one multiplication into its own key
// values; every other build uses the folded keys below. Tables are filled and
// read with the build's own keys, so the attack sets are the same everywhere.
//
// The 64-bit builds reach the same folded values with one product: the
// partial products of the multiplier land on distinct bits, so nothing
// carries, and the wanted bits end up in the top byte. 32-bit processors
// have no cheap 64-bit product and fold by shifts.
#if !defined(_WIN32) && (defined(__x86_64__) || defined(__aarch64__))
#define KELVARIS_PRODUCT_KEYS 1
#endif

inline int keyDiag(u64 x) {
#if defined(_WIN32)
    return static_cast<int>((x * 0x0202020202020202ULL) >> 57);
#elif defined(KELVARIS_PRODUCT_KEYS)
    // One square per file: the sum of the eight bytes is their OR.
    return static_cast<int>(((x * 0x0101010101010101ULL) >> 56) & 0x7e);
#else
    uint32_t y = static_cast<uint32_t>(x >> 32) | static_cast<uint32_t>(x);
    y |= y >> 16;
    y |= y >> 8;
    return static_cast<int>(y & 0x7e);
#endif
}

inline int key000(u64 o, int s) { return static_cast<int>((o >> (8 * rankOf(s))) & 0x7e); }

inline int key090(u64 o, int s) {
#if defined(_WIN32)
    return static_cast<int>((((o >> fileOf(s)) & 0x0001010101010101ULL) * 0x0080402010080400ULL) >> 57);
#elif defined(KELVARIS_PRODUCT_KEYS)
    // Ranks 2-7 of the file go to key bits 4, 2, 6, 1, 5, 3 (bit 56 + b).
    constexpr u64 M = 1ULL << 52 | 1ULL << 42 | 1ULL << 38 | 1ULL << 25 | 1ULL << 21 | 1ULL << 11;
    return static_cast<int>((((o >> fileOf(s)) & 0x0001010101010100ULL) * M) >> 56);
#else
    const u64 x = o >> fileOf(s);
    uint32_t c = (static_cast<uint32_t>(x) & 0x01010101u) | (static_cast<uint32_t>(x >> 31) & 0x02020202u);
    c |= c >> 14;
    c &= 0xffff;
    return static_cast<int>((c | (c >> 4)) & 0x7e);
#endif
}

inline int key045(u64 o, int s) { return keyDiag(o & bmask45[s]); }
inline int key135(u64 o, int s) { return keyDiag(o & bmask135[s]); }

// Attack set of a slider on s along one line, under occupancy o.
inline u64 rayEntry(int block, int s, int key) { return rays[block + RAY_SLOTS * s + raySlot(key)]; }
inline u64 rankAttacks(u64 o, int s) { return rayEntry(RAY_RANK, s, key000(o, s)); }
inline u64 fileAttacks(u64 o, int s) { return rayEntry(RAY_FILE, s, key090(o, s)); }
inline u64 diag45Attacks(u64 o, int s) { return rayEntry(RAY_DIAG45, s, key045(o, s)); }
inline u64 diag135Attacks(u64 o, int s) { return rayEntry(RAY_DIAG135, s, key135(o, s)); }
inline u64 rankXray(u64 o, int s) { return rayEntry(RAY_XRAY + RAY_RANK, s, key000(o, s)); }
inline u64 fileXray(u64 o, int s) { return rayEntry(RAY_XRAY + RAY_FILE, s, key090(o, s)); }
inline u64 diag45Xray(u64 o, int s) { return rayEntry(RAY_XRAY + RAY_DIAG45, s, key045(o, s)); }
inline u64 diag135Xray(u64 o, int s) { return rayEntry(RAY_XRAY + RAY_DIAG135, s, key135(o, s)); }
inline u64 rookAttacks(u64 o, int s) { return rankAttacks(o, s) | fileAttacks(o, s); }
inline u64 bishopAttacks(u64 o, int s) { return diag45Attacks(o, s) | diag135Attacks(o, s); }

using Walker = u64 (*)(int s, u64 o, int mode);
u64 _rook0(int s, u64 o, int mode);
u64 _rook90(int s, u64 o, int mode);
u64 _bishop45(int s, u64 o, int mode);
u64 _bishop135(int s, u64 o, int mode);
u64 _occ_free_board(int n, int k, u64 mask);

// BIT and every table above except the mobility tables, in start-up order.
void _init_attacks();
// nmobil and kmobil (after the book is read).
void _init_mobility();

}  // namespace kelvaris
