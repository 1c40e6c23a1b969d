/*
 * Recomputes what a position keeps incrementally (key, material) from its bitboards and compares,
 * then tests that boards, king squares, castling rights, en-passant square and counters agree. The
 * first broken rule comes back as a text, null when all hold; a separate routine prints such a
 * text and aborts. The checks build on each other, so their order matters.
 */
#include "board/validate.h"

#include <cstdio>
#include <cstdlib>

#include "board/keys.h"

namespace kelvaris {

// Pieces only, kings included: rights, en-passant square and side to move enter later, in
// repetitionKey, so they must not be mixed in here.
u64 hashFromScratch(const Position& p) {
    u64 h = 0;
    for (int code = PAWN; code <= QUEEN; code++)
        for (int c = WHITE; c <= BLACK; c++)
            for (u64 b = p.pieceb[code] & p.colorb[c]; b;) h ^= pieceKey(code, c, pullLsb(&b));
    return h;
}

// White minus black: a white knight against a black pawn gives 290 - 100 = 190. pval has a nonzero
// entry for code 4, so the sum relies on that board being empty, which positionProblem tests
// first.
static int materialFromScratch(const Position& p) {
    int m = 0;
    for (int code = PAWN; code <= QUEEN; code++)
        m += pval[code] * (bitcnt(p.pieceb[code] & p.colorb[WHITE]) - bitcnt(p.pieceb[code] & p.colorb[BLACK]));
    return m;
}

const char* positionProblem(const Position& p) {
    auto has = [&p](int sq, int code, int c) { return (p.pieceb[code] & p.colorb[c] & BIT[sq]) != 0; };
    const u64* colorb = p.colorb;
    const u64* pieceb = p.pieceb;
    const int* kingpos = p.kingpos;
    const int flags = p.flags, count = p.count;
    if (colorb[WHITE] & colorb[BLACK]) return "colour boards overlap";
    u64 all = 0;
    for (int code = 0; code < 8; code++) {
        if (all & pieceb[code]) return "a square is in two piece boards";
        all |= pieceb[code];
    }
    if (pieceb[NONE] | pieceb[ENP]) return "piece board 0 or 4 in use";
    if (all != (colorb[WHITE] | colorb[BLACK])) return "piece boards and colour boards differ";
    for (int c = WHITE; c <= BLACK; c++) {
        const u64 k = pieceb[KING] & colorb[c];
        // The range test comes first because kingpos indexes BIT; equality with a single bit also
        // rules out a missing or second king.
        if (kingpos[c] < 0 || kingpos[c] > 63 || k != BIT[kingpos[c]]) return "king not alone on kingpos";
    }
    if (p.mat != materialFromScratch(p)) return "mat differs from the material on the board";
    if (p.hashb != hashFromScratch(p)) return "hashb differs from the key of the board";
    // makeRecord shifts flags in unmasked, so a tenth bit would spill into the material field.
    if (flags & ~0x3ff) return "flags above bit 9";
    if (p.chess960) {
        for (int i = 0; i < CASTLE_RIGHTS; i++) {
            if (!(flags & (CASTLE_WK << i))) continue;
            const Castling& rule = p.castle[i];
            const int c = i & 1, from = rule.move & 63;
            // Set-up leaves the move word 0 for a right it did not grant, so a right that appears
            // later is caught here.
            if (!rule.move || !has(from, KING, c) || !has(rule.rook, ROOK, c) || (from & 0x38) != (c ? 56 : 0))
                return "Chess960 right without king and rook";
        }
    } else {
        if ((flags & CASTLE_WK) && !(has(4, KING, WHITE) && has(7, ROOK, WHITE))) return "K right without king and rook";
        if ((flags & CASTLE_WQ) && !(has(4, KING, WHITE) && has(0, ROOK, WHITE))) return "Q right without king and rook";
        if ((flags & CASTLE_BK) && !(has(60, KING, BLACK) && has(63, ROOK, BLACK))) return "k right without king and rook";
        if ((flags & CASTLE_BQ) && !(has(60, KING, BLACK) && has(56, ROOK, BLACK))) return "q right without king and rook";
    }
    const int ep = flags & EP_MASK;
    if (ep) {
        // Rank 3 behind a white pawn on rank 4, rank 6 behind a black one on 5.
        const int r = rankOf(ep);
        if (r != 2 && r != 5) return "en-passant square on a wrong rank";
        // For e3 (20) the pawn must be on e4 (28) and its origin e2 (12) empty.
        const int c = r == 2 ? WHITE : BLACK, pawn = r == 2 ? ep + 8 : ep - 8, origin = r == 2 ? ep - 8 : ep + 8;
        const u64 o = colorb[WHITE] | colorb[BLACK];
        if (!has(pawn, PAWN, c) || (o & (BIT[ep] | BIT[origin]))) return "en-passant square without a pawn that just stepped twice";
    }
    // The record keeps 17 bits of count, 10 for the ply index and 7 for halfmoves: 127 fits, 128
    // would come back as 0.
    if (count < 0 || halfmoves(p) > 127) return "halfmove counter past the undo record";
    return nullptr;
}

// Does not return; where completes the sentence, as in "failed after a make".
void positionFailure(const char* problem, const char* where) {
    std::fprintf(stderr, "position check failed %s: %s\n", where, problem);
    std::abort();
}

}  // namespace kelvaris
