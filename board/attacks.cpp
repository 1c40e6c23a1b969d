/*
 * Builds the lookup tables for piece attacks, pawn masks and mobility once at start-up. Slow
 * walkers step along each line square by square, and their answers for every occupancy of that
 * line are stored in rays under a key, so that a lookup can replace the walk. Knight, king and
 * pawn tables come from plain step lists and rank and file tests. _init_attacks must run before
 * _init_mobility, which counts the bits of nmoves.
 */
#include "board/attacks.h"

namespace kelvaris {

// Four blocks, one per line type. Each has 64 rows of attack sets followed by 64 rows of x-ray
// sets, a row being RAY_SLOTS long.
u64 rays[8 * RAY_BLOCK];
u64 bmask45[64], bmask135[64];
u64 nmoves[64], kmoves[64];
// In the tables of 128, White's 64 squares come first and Black's follow.
u64 pmoves[128];
// Captures to both sides come first, then those along each diagonal alone at PCAP_45 and PCAP_135.
u64 pcaps[384];
u64 pawnfile[128], pawnfree[128], pawnhelp[128];
int pawnprg[128];
int nmobil[64], kmobil[64];
int crevoke[64];

static_assert(sizeof(rays) == 8 * 64 * RAY_SLOTS * sizeof(u64), "4 line types x attack and x-ray x 64 squares x a row");
static_assert(RAY_SLOTS == 64 || RAY_SLOTS == 128, "a row holds every key, or every even key by half");
static_assert(sizeof(pcaps) / sizeof(pcaps[0]) == 3 * 128, "three capture kinds per colour and square");

static const int _knight[8] = {-17, -10, 6, 15, 17, 10, -6, -15};
static const int _king[8] = {-9, -1, 7, 8, 9, 1, -7, -8};
static const int pawnrun[8] = {0, 0, 1, 8, 16, 32, 64, 128};

// One line walker: steps in two directions; off1 and off2 say a step has left the board.
template <int STEP1, int STEP2>
static u64 walk(int s, u64 o, int mode, bool (*off1)(int), bool (*off2)(int)) {
    // Modes 0 and 1 return the empty squares up to the first man each way, 2 those first men, 3
    // the next man behind each. For a rook on a1 with men on d1 and f1, the rank gives b1 and c1,
    // then d1, then f1.
    u64 freeSet = 0, first = 0, second = 0;
    for (int dir = 0; dir < 2; dir++) {
        const int step = dir ? STEP2 : STEP1;
        bool (*off)(int) = dir ? off2 : off1;
        bool blocked = false;
        for (int t = s + step; !off(t); t += step) {
            if (!blocked) {
                if (o & (1ULL << t)) {
                    first |= 1ULL << t;
                    blocked = true;
                } else {
                    freeSet |= 1ULL << t;
                }
            } else if (o & (1ULL << t)) {
                second |= 1ULL << t;
                break;
            }
        }
    }
    if (mode <= 1) return freeSet;
    return mode == 2 ? first : second;
}

// A step towards the h-file that lands on file 0 has wrapped: h1 (7) plus 1 is 8, a2. Steps the
// other way have wrapped when they land on file 7.
static bool offUp1(int t) { return t >= 64 || (t & 7) == 0; }
static bool offDown1(int t) { return t < 0 || (t & 7) == 7; }
static bool offDown8(int t) { return t < 0; }
static bool offUp8(int t) { return t >= 64; }
static bool offUp9(int t) { return t >= 64 || (t & 7) == 0; }
static bool offDown9(int t) { return t < 0 || (t & 7) == 7; }
static bool offDown7(int t) { return t < 0 || (t & 7) == 0; }
static bool offUp7(int t) { return t >= 64 || (t & 7) == 7; }

u64 _rook0(int s, u64 o, int mode) { return walk<1, -1>(s, o, mode, offUp1, offDown1); }
u64 _rook90(int s, u64 o, int mode) { return walk<-8, 8>(s, o, mode, offDown8, offUp8); }
u64 _bishop45(int s, u64 o, int mode) { return walk<9, -9>(s, o, mode, offUp9, offDown9); }
u64 _bishop135(int s, u64 o, int mode) { return walk<-7, 7>(s, o, mode, offDown7, offUp7); }

// Spreads the low n bits of k over the lowest n squares of mask. With squares 1, 2 and 4 and k =
// 5, the result is squares 1 and 4. Counting k from 0 to 2^n - 1 thus visits every occupancy.
u64 _occ_free_board(int n, int k, u64 mask) {
    u64 result = 0;
    for (int j = 0; j < n; j++) {
        const u64 lowest = getLowestBit(mask);
        mask ^= lowest;
        if (k & (1 << j)) result |= lowest;
    }
    return result;
}

static void _init_rays(int block, Walker walker, int (*key)(u64, int)) {
    for (int s = 0; s < 64; s++) {
        // The square itself is part of the line, so occupancies with and without the piece are
        // both entered. The walker never looks at that square, so the two give the same sets.
        const u64 mask = walker(s, 0, 0) | BIT[s];
        const int n = bitcnt(mask);
        for (int k = 0; k < (1 << n); k++) {
            const u64 o = _occ_free_board(n, k, mask);
            const int lk = key(o, s);
            // The first man met is included whatever its colour, so users must mask out their own
            // men. The x-ray half holds only the second men, not the squares between.
            rays[block + RAY_SLOTS * s + raySlot(lk)] = walker(s, o, 1) | walker(s, o, 2);
            rays[block + RAY_XRAY + RAY_SLOTS * s + raySlot(lk)] = walker(s, o, 3);
        }
    }
}

static void _init_shorts(u64* table, const int* steps) {
    for (int s = 0; s < 64; s++) {
        for (int i = 0; i < 8; i++) {
            const int t = s + steps[i];
            const int df = fileOf(t) - fileOf(s);
            // The file distance rejects steps that wrap round the edge: a knight on h1 (7) plus 10
            // lands on b3 (17), six files away.
            if (t >= 0 && t <= 63 && df * df <= 4) table[s] |= BIT[t];
        }
    }
}

static void _init_pawns(u64* moves, u64* caps, u64* freeMask, u64* fileMask, u64* helpMask, int c) {
    for (int s = 0; s < 64; s++) {
        const int r = rankOf(s), f = fileOf(s);
        // Indexed by colour here, while the other tables arrive already shifted. On e5 a white
        // pawn gets pawnrun[4] = 16 and a black one pawnrun[3] = 8.
        pawnprg[64 * c + s] = c == WHITE ? pawnrun[r] : pawnrun[7 - r];
        for (int j = 0; j < 64; j++) {
            const int jf = fileOf(j), jr = rankOf(j);
            if (jf - f > 1 || f - jf > 1) continue;
            const bool ahead = c == WHITE ? jr > r : jr < r;
            // For a white pawn on e4, freeMask gets d5 to d8, e5 to e8 and f5 to f8, fileMask only
            // the e-file part, and helpMask d4, f4, d3 and f3.
            if (ahead) {
                freeMask[s] |= BIT[j];
                if (jf == f) fileMask[s] |= BIT[j];
            } else if (jf != f && (jr - r <= 1 && r - jr <= 1)) {
                helpMask[s] |= BIT[j];
            }
        }
        const int p = c == WHITE ? s + 8 : s - 8;
        if (p < 0 || p > 63) continue;
        moves[s] = BIT[p];
        if (f != 0) {
            // On the a-file this target would wrap to the other edge. White goes up the 135 line
            // to the left, but Black goes down the 45 line, so the kinds swap with colour.
            const int q = c == WHITE ? s + 7 : s - 9;
            caps[s] |= BIT[q];
            caps[s + (c == WHITE ? PCAP_135 : PCAP_45)] |= BIT[q];
        }
        if (f != 7) {
            const int q = c == WHITE ? s + 9 : s - 7;
            caps[s] |= BIT[q];
            caps[s + (c == WHITE ? PCAP_45 : PCAP_135)] |= BIT[q];
        }
    }
}

void _init_attacks() {
    _init_bit();
    // These tables are filled with |=, so they are zeroed first, and a repeated call gives the
    // same result.
    for (int i = 0; i < 128; i++) pmoves[i] = pawnfile[i] = pawnfree[i] = pawnhelp[i] = 0;
    for (int i = 0; i < 384; i++) pcaps[i] = 0;
    for (int s = 0; s < 64; s++) bmask45[s] = _bishop45(s, 0, 0) | BIT[s];
    for (int s = 0; s < 64; s++) bmask135[s] = _bishop135(s, 0, 0) | BIT[s];
    for (int s = 0; s < 64; s++) {
        // All ten low bits stay set except on the corners, where one is cleared: h1 loses 0x40, h8
        // 0x80, a1 0x100 and a8 0x200.
        crevoke[s] = 0x3ff;
        nmoves[s] = kmoves[s] = 0;
    }
    crevoke[7] ^= 0x40;
    crevoke[63] ^= 0x80;
    crevoke[0] ^= 0x100;
    crevoke[56] ^= 0x200;
    _init_rays(RAY_RANK, _rook0, key000);
    _init_rays(RAY_FILE, _rook90, key090);
    _init_rays(RAY_DIAG45, _bishop45, key045);
    _init_rays(RAY_DIAG135, _bishop135, key135);
    _init_shorts(nmoves, _knight);
    _init_shorts(kmoves, _king);
    _init_pawns(pmoves, pcaps, pawnfree, pawnfile, pawnhelp, WHITE);
    _init_pawns(pmoves + 64, pcaps + 64, pawnfree + 64, pawnfile + 64, pawnhelp + 64, BLACK);
}

void _init_mobility() {
    // A knight in the corner has 2 moves and gets 6; one in the centre has 8 and gets 42.
    for (int s = 0; s < 64; s++) nmobil[s] = 6 * (bitcnt(nmoves[s]) - 1);
    for (int s = 0; s < 64; s++) kmobil[s] = 2 * (bitcnt(nmoves[s]) / 2);
}

}  // namespace kelvaris
