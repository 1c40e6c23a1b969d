#include "board/moves.h"

#include "board/attacks.h"

namespace kelvaris {

static_assert(sizeof(Position::mstack[0]) == 8, "one 64-bit undo record per ply");

// Moves the rook of a castling whose king lands on t between its corner and
// its square beside the king (either way); returns the change of the key.
static inline u64 toggleCastlingRook(Position& p, int t, int c) {
    int a, b;
    if (t == 2) { a = 0; b = 3; }
    else if (t == 62) { a = 63; b = 61; }
    else if (t == 6) { a = 7; b = 5; }
    else { a = 56; b = 59; }
    const u64 ab = BIT[a] ^ BIT[b];
    p.colorb[c] ^= ab;
    p.pieceb[ROOK] ^= ab;
    return pieceKey(ROOK, c, a) ^ pieceKey(ROOK, c, b);
}

// The Chess960 castling m of c, after the king has been moved onto its
// rook's square like any piece: it goes on to its own destination and the
// rook to the other side of it. Done again, it takes itself back (the plain
// king move then undone by the caller). Returns the change of the key.
static inline u64 toggleRookCastle(Position& p, int f, int r, int c) {
    const int kingTo = castleKingTo(f, r), rookTo = castleRookTo(f, r);
    p.pieceb[KING] ^= BIT[r] ^ BIT[kingTo];
    p.pieceb[ROOK] ^= BIT[r] ^ BIT[rookTo];
    p.colorb[c] ^= BIT[kingTo] ^ BIT[rookTo];
    return pieceKey(KING, c, r) ^ pieceKey(KING, c, kingTo) ^ pieceKey(ROOK, c, r) ^ pieceKey(ROOK, c, rookTo);
}

// Takes the captured piece off (or puts it back: the toggle is its own
// inverse); en passant takes the pawn beside the mover's origin rank.
// Returns the captured piece's kind and the change of the key.
static inline int toggleCaptured(Position& p, int f, int t, int q, int c, u64& key) {
    int x = t, victim = q;
    if (q == ENP) {
        x = (t & 7) | (f & 0x38);
        victim = PAWN;
    }
    p.pieceb[victim] ^= BIT[x];
    p.colorb[c ^ 1] ^= BIT[x];
    key ^= pieceKey(victim, c ^ 1, x);
    return victim;
}

void move(Position& p, Move m, int c) {
    const int f = FROM(m), t = TO(m), piece = PIECE(m), q = CAP(m);
    const u64 ft = BIT[f] ^ BIT[t];
    p.colorb[c] ^= ft;
    p.pieceb[piece] ^= ft;
    p.hashb ^= pieceKey(piece, c, f) ^ pieceKey(piece, c, t);
    p.flags &= CASTLE_ALL;
    p.count += MOVE_STEP;

    if (q) {
        if (q == ROOK && (p.flags & CASTLE_ALL)) p.flags &= p.crevoke[t];
        const int victim = toggleCaptured(p, f, t, q, c, p.hashb);
        p.count &= PLY_MASK;
        p.mat += c == WHITE ? pval[victim] : -pval[victim];
    }

    switch (piece) {
        case ROOK:
            if (p.flags & CASTLE_ALL) p.flags &= p.crevoke[f];
            break;
        case KING: {
            p.flags &= ~(0x140 << c);
            if (m & PROMOTION_FIELD) {  // a king's word: only the Chess960 castling has it
                const int to = castleKingTo(f, t);
                p.kingpos[c] = p.kingpos[c] == f ? to : f;
                p.hashb ^= toggleRookCastle(p, f, t, c);
                break;
            }
            p.kingpos[c] = p.kingpos[c] == f ? t : f;
            if (((f ^ t) & 3) == 2) p.hashb ^= toggleCastlingRook(p, t, c);
            break;
        }
        case PAWN: {
            if (!((f ^ t) & 8)) {
                p.flags |= f ^ 24;
            } else if ((t & 0x38) == 0 || (t & 0x38) == 0x38) {
                const int r = PROM(m);
                p.pieceb[PAWN] ^= BIT[t];
                p.pieceb[r] ^= BIT[t];
                p.hashb ^= pieceKey(PAWN, c, t) ^ pieceKey(r, c, t);
                p.mat += c == WHITE ? pval[r] - 100 : 100 - pval[r];
            }
            p.count &= PLY_MASK;
            break;
        }
        default:
            break;
    }
}

void takeBack(Position& p, Move m, int c) {
    const int f = FROM(m), t = TO(m), piece = PIECE(m), q = CAP(m);
    const u64 ft = BIT[f] ^ BIT[t];
    p.colorb[c] ^= ft;
    p.pieceb[piece] ^= ft;
    u64 key = p.hashb ^ pieceKey(piece, c, f) ^ pieceKey(piece, c, t);
    if (q) toggleCaptured(p, f, t, q, c, key);
    if (piece == KING) {
        p.kingpos[c] = f;
        if (m & PROMOTION_FIELD)
            key ^= toggleRookCastle(p, f, t, c);
        else if (((f ^ t) & 3) == 2)
            key ^= toggleCastlingRook(p, t, c);
    } else if (piece == PAWN && ((f ^ t) & 8) && ((t & 0x38) == 0 || (t & 0x38) == 0x38)) {
        const int r = PROM(m);
        p.pieceb[PAWN] ^= BIT[t];
        p.pieceb[r] ^= BIT[t];
        key ^= pieceKey(PAWN, c, t) ^ pieceKey(r, c, t);
    }
    p.hashb = key;
}

int isDraw(const Position& p, u64 key, int n) {
    // Material can be short only right after the capture or pawn move that
    // took it; repetitions and the fifty-move rule need more plies than that.
    if (halfmoves(p) < 4) {
        if (p.pieceb[PAWN] | p.pieceb[ROOK] | p.pieceb[QUEEN]) return DRAW_NONE;
        if (bitcnt(p.colorb[WHITE]) > 2 || bitcnt(p.colorb[BLACK]) > 2) return DRAW_NONE;
        return DRAW_MATERIAL;
    }
    if (halfmoves(p) >= 100) return DRAW_FIFTY;
    const int ply = plyIndex(p);
    int low = ply - halfmoves(p);
    if (low < 0) low = 0;  // nothing was recorded before the set-up
    int found = 0;
    for (int i = ply - 2; i >= low; i--) {
        if (p.hstack[i] == key && ++found == n) return DRAW_REPETITION;
    }
    return DRAW_NONE;
}

}  // namespace kelvaris
