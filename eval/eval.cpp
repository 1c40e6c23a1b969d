#include "eval/eval.h"

#include "board/queries.h"

namespace kelvaris {

int32_t eval1;

int evalc(int side, int* force) {
    const int opp = side ^ 1;
    const u64 kingZone = kmoves[kingpos[opp]];
    const u64 pin = pinnedPieces(kingpos[side], opp);
    u64 own = colorb[side];
    const u64 occ = colorb[0] | colorb[1];
    const u64 oppPawns = colorb[opp] & pieceb[PAWN];
    const u64 ownPawns = own & pieceb[PAWN];
    int attack = 0, positional = 0;

    for (u64 b = ownPawns; b;) {
        const int s = pullLsb(&b);
        const int idx = side * 64 + s;
        int value = pawnprg[idx];
        u64 push = pmoves[idx] & ~occ;
        const u64 hits = pcaps[idx] & occ;
        attack += 16 * bitcnt(hits & kingZone);
        if (pin & BIT[s]) {
            if (fileOf(s) != fileOf(kingpos[side])) push = 0;
        } else {
            value += 4 * bitcnt(hits & ownPawns);
        }
        value += push ? 8 : -8;
        if (!(pawnfile[idx] & oppPawns)) {
            if (!(pawnfree[idx] & oppPawns)) value *= 2;
            if (!(pawnhelp[idx] & ownPawns)) value -= 33;
        }
        positional += value;
    }

    own &= ~pin;
    for (u64 b = own & pieceb[KNIGHT]; b;) {
        const int s = pullLsb(&b);
        (*force)++;
        attack += 16 * bitcnt(nmoves[s] & kingZone);
        positional += nmobil[s];
    }
    for (u64 b = pin & pieceb[KNIGHT]; b;) {
        const int s = pullLsb(&b);
        (*force)++;
        attack += 16 * bitcnt(nmoves[s] & kingZone);
    }

    // Sliders look through the enemy king, and some through heavier pieces.
    const u64 oppKing = BIT[kingpos[opp]];
    const u64 oppQueens = colorb[opp] & pieceb[QUEEN];
    const u64 oppRooks = colorb[opp] & pieceb[ROOK];
    colorb[opp] ^= oppKing;
    for (u64 b = own & pieceb[QUEEN]; b;) {
        const int s = pullLsb(&b);
        const u64 o = colorb[0] | colorb[1];
        const u64 a = rookAttacks(o, s) | bishopAttacks(o, s);
        *force += 4;
        attack += 16 * bitcnt(a & kingZone);
        positional += bitcnt(a);
    }
    colorb[opp] ^= oppQueens | oppRooks;
    for (u64 b = own & pieceb[BISHOP]; b;) {
        const int s = pullLsb(&b);
        const u64 a = bishopAttacks(colorb[0] | colorb[1], s);
        (*force)++;
        attack += 16 * bitcnt(a & kingZone);
        positional += 8 * bitcnt(a);
    }
    const u64 ownRooks = own & pieceb[ROOK];
    colorb[opp] ^= oppRooks;
    colorb[side] ^= ownRooks;
    for (u64 b = ownRooks; b;) {
        const int s = pullLsb(&b);
        const u64 a = rookAttacks(colorb[0] | colorb[1], s);
        *force += 2;
        attack += 16 * bitcnt(a & kingZone);
        positional += 4 * bitcnt(a);
    }
    colorb[side] ^= ownRooks;

    for (u64 b = pin & (pieceb[BISHOP] | pieceb[ROOK] | pieceb[QUEEN]); b;) {
        const int s = pullLsb(&b);
        const int type = identPiece(s);
        const u64 o = colorb[0] | colorb[1];
        u64 a;
        if (type == BISHOP) {
            a = bishopAttacks(o, s);
            *force += 1;
        } else if (type == ROOK) {
            a = rookAttacks(o, s);
            *force += 2;
        } else {
            a = rookAttacks(o, s) | bishopAttacks(o, s);
            *force += 4;
        }
        attack += 16 * bitcnt(a & kingZone);
        // A pinned piece is mobile only along its pin line.
        positional += bitcnt(pinnedSliderTargets(s, type, kingpos[side], o));
    }
    colorb[opp] ^= oppQueens | oppKing;

    if (*force == 1 && !ownPawns) positional = -200;
    if (*force < 7) attack = attack * *force / 7;
    if (*force < 2) *force = 2;
    return attack + positional;
}

int eval(int side) {
    int force0 = 0, force1 = 0;
    int score0 = evalc(WHITE, &force0);
    int score1 = evalc(BLACK, &force1);
    eval1++;
    if (force1 < 6) score0 += (6 - force1) * kmobil[kingpos[WHITE]];
    if (force0 < 6) score1 += (6 - force0) * kmobil[kingpos[BLACK]];
    return side == BLACK ? score1 - score0 : score0 - score1;
}

}  // namespace kelvaris
