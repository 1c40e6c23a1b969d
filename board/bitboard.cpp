/*
 * Builds the start-up tables behind the inline bit scans and counts, using slow loops that need no
 * table, and maps piece letters to codes.
 */
#include "board/bitboard.h"

namespace kelvaris {

u64 BIT[64];
int8_t LSB[65536];
uint8_t BITC[65536];
const char pieceChar[9] = "*PNK.BRQ";

static_assert(sizeof(LSB) == 65536 && sizeof(BITC) == 65536, "16-bit lookup tables");
static_assert(sizeof(pieceChar) == 9, "eight letters and the end mark");

int _slow_lsb(u64 x) {
    int count = 0;
    while (x) {
        if (x & 1) return count;
        count++;
        x >>= 1;
    }
    return -1;
}

int _bitcnt(u64 x) {
    int n = 0;
    while (x) {
        // Drops the lowest set bit, so 12 goes to 8, then 0, and counts 2.
        x &= x - 1;
        n++;
    }
    return n;
}

bool hasPopcount = false;

void _init_bittables() {
#if defined(KELVARIS_POPCOUNT_DISPATCH)
    __builtin_cpu_init();
    hasPopcount = __builtin_cpu_supports("popcnt");
#endif
    // Entry 0 holds -1, which ORing with 48 leaves at -1, so getLsb of an empty set gives -1.
    for (int v = 0; v < 65536; v++) LSB[v] = static_cast<int8_t>(_slow_lsb(static_cast<u64>(v)));
    for (int v = 0; v < 65536; v++) BITC[v] = static_cast<uint8_t>(_bitcnt(static_cast<u64>(v)));
}

void _init_bit() {
    for (int i = 0; i < 64; i++) BIT[i] = 1ULL << i;
}

int _getpiece(char ch, int* colour) {
    for (int k = 1; k < 8; k++) {
        const char letter = pieceChar[k];
        if (ch == letter) {
            *colour = WHITE;
            return k;
        }
        // ASCII lower case lies 32 above upper: 'n' (110) matches 'N' (78), a black knight.
        if (ch - 32 == letter) {
            *colour = BLACK;
            return k;
        }
    }
    return 0;
}

}  // namespace kelvaris
