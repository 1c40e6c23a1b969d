#include "eval/eval.h"

#include "board/queries.h"

namespace kelvaris {

template <class Bits>
static KELVARIS_ALWAYS_INLINE int evalcWith(const Position& p, int side, int* force) {
    const int opp = side ^ 1;
    const u64 kingZone = kmoves[p.kingpos[opp]];
    const u64 pin = pinsOn(p, p.kingpos[side], side);
    const u64 own = p.colorb[side];
    const u64 occ = p.colorb[0] | p.colorb[1];
    const u64 oppPawns = p.colorb[opp] & p.pieceb[PAWN];
    const u64 ownPawns = own & p.pieceb[PAWN];
    int attack = 0, positional = 0;

    // Pawns. Each one is worth its advancement, 4 per own pawn it protects
    // (not when pinned), and +8 or -8 as it can step forward or not (a
    // pinned pawn only along its king's file). These sums come from whole
    // sets; the loop adds the advancement and the file tests: a pawn with no
    // enemy pawn in front on its file counts twice when passed, and loses 33
    // without an own pawn beside or just behind it.
    const u64 pushers = ownPawns & ~(pin & ~(FILE_A << fileOf(p.kingpos[side]))) & pawnsBehind(~occ, side);
    const u64 guards = ownPawns & ~pin;
    const u64 zoneHits = occ & kingZone;
    attack += 16 * (Bits::sparse(pawnsWest(ownPawns, side) & zoneHits) + Bits::sparse(pawnsEast(ownPawns, side) & zoneHits));
    positional += 4 * (Bits::sparse(pawnsWest(guards, side) & ownPawns) + Bits::sparse(pawnsEast(guards, side) & ownPawns));
    positional += 16 * Bits::count(pushers) - 8 * Bits::count(ownPawns);
    for (u64 b = ownPawns; b;) {
        const int s = pullLsb(&b);
        const int idx = side * 64 + s;
        positional += pawnprg[idx];
        if (pawnfile[idx] & oppPawns) continue;
        if (!(pawnfree[idx] & oppPawns)) {
            int value = pawnprg[idx] + (pushers & BIT[s] ? 8 : -8);
            if (guards & BIT[s]) value += 4 * Bits::sparse(pcaps[idx] & ownPawns);
            positional += value;
        }
        if (!(pawnhelp[idx] & ownPawns)) positional -= 33;
    }

    // Knights; pinned ones press on the king zone but have no mobility.
    for (u64 b = own & p.pieceb[KNIGHT]; b;) {
        const int s = pullLsb(&b);
        (*force)++;
        attack += 16 * Bits::sparse(nmoves[s] & kingZone);
        if (!(pin & BIT[s])) positional += nmobil[s];
    }

    // Sliders look through the enemy king, and some through heavier pieces:
    // queens through the king only, bishops also through enemy queens and
    // rooks, rooks through enemy queens and the other free own rooks.
    const u64 free = own & ~pin;
    const u64 oppQueens = p.colorb[opp] & p.pieceb[QUEEN];
    const u64 oppRooks = p.colorb[opp] & p.pieceb[ROOK];
    const u64 freeRooks = free & p.pieceb[ROOK];
    const u64 throughKing = occ ^ BIT[p.kingpos[opp]];
    for (u64 b = free & p.pieceb[QUEEN]; b;) {
        const int s = pullLsb(&b);
        const u64 a = rookAttacks(throughKing, s) | bishopAttacks(throughKing, s);
        *force += 4;
        attack += 16 * Bits::sparse(a & kingZone);
        positional += Bits::count(a);
    }
    const u64 forBishops = throughKing ^ oppQueens ^ oppRooks;
    for (u64 b = free & p.pieceb[BISHOP]; b;) {
        const int s = pullLsb(&b);
        const u64 a = bishopAttacks(forBishops, s);
        (*force)++;
        attack += 16 * Bits::sparse(a & kingZone);
        positional += 8 * Bits::count(a);
    }
    const u64 forRooks = throughKing ^ oppQueens ^ freeRooks;
    for (u64 b = freeRooks; b;) {
        const int s = pullLsb(&b);
        const u64 a = rookAttacks(forRooks, s);
        *force += 2;
        attack += 16 * Bits::sparse(a & kingZone);
        positional += 4 * Bits::count(a);
    }

    const u64 forPinned = throughKing ^ oppQueens;
    for (u64 b = pin & (p.pieceb[BISHOP] | p.pieceb[ROOK] | p.pieceb[QUEEN]); b;) {
        const int s = pullLsb(&b);
        const int type = identPiece(p, s);
        u64 a;
        if (type == BISHOP) {
            a = bishopAttacks(forPinned, s);
            *force += 1;
        } else if (type == ROOK) {
            a = rookAttacks(forPinned, s);
            *force += 2;
        } else {
            a = rookAttacks(forPinned, s) | bishopAttacks(forPinned, s);
            *force += 4;
        }
        attack += 16 * Bits::sparse(a & kingZone);
        // A pinned piece is mobile only along its pin line.
        positional += Bits::count(pinnedSliderTargets(s, type, p.kingpos[side], forPinned));
    }

    if (*force == 1 && !ownPawns) positional = -200;
    if (*force < 7) attack = attack * *force / 7;
    if (*force < 2) *force = 2;
    return attack + positional;
}

template <class Bits>
static KELVARIS_ALWAYS_INLINE int evalWith(const Position& p, int side) {
    int force0 = 0, force1 = 0;
    int score0 = evalcWith<Bits>(p, WHITE, &force0);
    int score1 = evalcWith<Bits>(p, BLACK, &force1);
    if (force1 < 6) score0 += (6 - force1) * kmobil[p.kingpos[WHITE]];
    if (force0 < 6) score1 += (6 - force0) * kmobil[p.kingpos[BLACK]];
    return side == BLACK ? score1 - score0 : score0 - score1;
}

#if defined(KELVARIS_POPCOUNT_DISPATCH)
KELVARIS_POPCOUNT_TARGET static int evalcHard(const Position& p, int side, int* force) {
    return evalcWith<HardBits>(p, side, force);
}
KELVARIS_POPCOUNT_TARGET static int evalHard(const Position& p, int side) { return evalWith<HardBits>(p, side); }
#endif

int evalc(const Position& p, int side, int* force) {
#if defined(KELVARIS_POPCOUNT_DISPATCH)
    if (hasPopcount) return evalcHard(p, side, force);
#endif
    return evalcWith<TableBits>(p, side, force);
}

int eval(const Position& p, int side) {
#if defined(KELVARIS_POPCOUNT_DISPATCH)
    if (hasPopcount) return evalHard(p, side);
#endif
    return evalWith<TableBits>(p, side);
}

}  // namespace kelvaris
