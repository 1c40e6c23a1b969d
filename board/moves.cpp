#include "board/moves.h"

#include "board/attacks.h"

namespace kelvaris {

uint64_t mstack[1024];
u64 hstack[1024];

static_assert(sizeof(mstack[0]) == 8, "one 64-bit undo record per ply");
static_assert(22 + 42 == 64, "the move word fills the top of the record");

// Moves the rook of a castling whose king lands on t between its corner and
// its square beside the king (either way); returns the change of the key.
static inline u64 toggleCastlingRook(int t, int c) {
    int a, b;
    if (t == 2) { a = 0; b = 3; }
    else if (t == 62) { a = 63; b = 61; }
    else if (t == 6) { a = 7; b = 5; }
    else { a = 56; b = 59; }
    const u64 ab = BIT[a] ^ BIT[b];
    colorb[c] ^= ab;
    pieceb[ROOK] ^= ab;
    return pieceKey(ROOK, c, a) ^ pieceKey(ROOK, c, b);
}

// Takes the captured piece off (or puts it back: the toggle is its own
// inverse); en passant takes the pawn beside the mover's origin rank.
// Returns the captured piece's kind and the change of the key.
static inline int toggleCaptured(int f, int t, int q, int c, u64& key) {
    int x = t, victim = q;
    if (q == ENP) {
        x = (t & 7) | (f & 0x38);
        victim = PAWN;
    }
    pieceb[victim] ^= BIT[x];
    colorb[c ^ 1] ^= BIT[x];
    key ^= pieceKey(victim, c ^ 1, x);
    return victim;
}

void move(Move m, int c) {
    const int f = FROM(m), t = TO(m), p = PIECE(m), q = CAP(m);
    const u64 ft = BIT[f] ^ BIT[t];
    colorb[c] ^= ft;
    pieceb[p] ^= ft;
    hashb ^= pieceKey(p, c, f) ^ pieceKey(p, c, t);
    flags &= CASTLE_ALL;
    count += 1025;

    if (q) {
        if (q == ROOK && (flags & CASTLE_ALL)) flags &= crevoke[t];
        const int victim = toggleCaptured(f, t, q, c, hashb);
        count &= PLY_MASK;
        mat += c == WHITE ? pval[victim] : -pval[victim];
    }

    switch (p) {
        case ROOK:
            if (flags & CASTLE_ALL) flags &= crevoke[f];
            break;
        case KING: {
            kingpos[c] = kingpos[c] == f ? t : f;
            flags &= ~(0x140 << c);
            if (((f ^ t) & 3) == 2) hashb ^= toggleCastlingRook(t, c);
            break;
        }
        case PAWN: {
            if (!((f ^ t) & 8)) {
                flags |= f ^ 24;
            } else if ((t & 0x38) == 0 || (t & 0x38) == 0x38) {
                const int r = PROM(m);
                pieceb[PAWN] ^= BIT[t];
                pieceb[r] ^= BIT[t];
                hashb ^= pieceKey(PAWN, c, t) ^ pieceKey(r, c, t);
                mat += c == WHITE ? pval[r] - 100 : 100 - pval[r];
            }
            count &= PLY_MASK;
            break;
        }
        default:
            break;
    }
}

void takeBack(Move m, int c) {
    const int f = FROM(m), t = TO(m), p = PIECE(m), q = CAP(m);
    const u64 ft = BIT[f] ^ BIT[t];
    colorb[c] ^= ft;
    pieceb[p] ^= ft;
    u64 key = hashb ^ pieceKey(p, c, f) ^ pieceKey(p, c, t);
    if (q) toggleCaptured(f, t, q, c, key);
    if (p == KING) {
        kingpos[c] = f;
        if (((f ^ t) & 3) == 2) key ^= toggleCastlingRook(t, c);
    } else if (p == PAWN && ((f ^ t) & 8) && ((t & 0x38) == 0 || (t & 0x38) == 0x38)) {
        const int r = PROM(m);
        pieceb[PAWN] ^= BIT[t];
        pieceb[r] ^= BIT[t];
        key ^= pieceKey(PAWN, c, t) ^ pieceKey(r, c, t);
    }
    hashb = key;
}

int isDraw(u64 key, int n) {
    if (count < 4096) {
        if (pieceb[PAWN] | pieceb[ROOK] | pieceb[QUEEN]) return DRAW_NONE;
        if (bitcnt(colorb[WHITE]) > 2 || bitcnt(colorb[BLACK]) > 2) return DRAW_NONE;
        return DRAW_MATERIAL;
    }
    if (count >= 102400) return DRAW_FIFTY;
    const int ply = count & PLY_MASK;
    int low = ply - (count >> 10);
    if (low < 0) low = 0;  // nothing was recorded before the set-up
    int found = 0;
    for (int i = ply - 2; i >= low; i--) {
        if (hstack[i] == key && ++found == n) return DRAW_REPETITION;
    }
    return DRAW_NONE;
}

}  // namespace kelvaris
