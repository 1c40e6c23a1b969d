/*
 * Plays out the captures on one square by taking men off the colour boards alone, then folds the
 * stacked gains back to the first capture. The piece boards stay untouched, so men already used
 * are masked out by the current occupancy. swapIfReached answers from the victim's value when no
 * reply is found, and otherwise runs swap.
 */
#include "movegen/swap.h"

#include "board/queries.h"

namespace kelvaris {

int swap(Position& p, Move m) {
    const int c = ONMV(m), f = FROM(m), t = TO(m), piece = PIECE(m), x = CAP(m);
    const u64 saved0 = p.colorb[0], saved1 = p.colorb[1];
    const u64 straight = p.pieceb[ROOK] | p.pieceb[QUEEN];
    const u64 diagonal = p.pieceb[BISHOP] | p.pieceb[QUEEN];

    u64 attackers = (pcaps[64 * BLACK + t] & p.pieceb[PAWN] & p.colorb[WHITE]) |
                    (pcaps[64 * WHITE + t] & p.pieceb[PAWN] & p.colorb[BLACK]) | reach(p, t, WHITE) | reach(p, t, BLACK);
    int s[33];
    s[0] = pval[x];
    p.colorb[c] ^= BIT[f];
    int onSquare = pval[piece];

    u64 o = p.colorb[0] | p.colorb[1];
    if (piece != KNIGHT && piece != KING) {
        // Equal bits under 0x38 mean the same rank, under 7 the same file; otherwise the line is
        // diagonal. A slider uncovered behind the mover joins the attackers.
        if (!((f ^ t) & 0x38) || !((f ^ t) & 7))
            attackers |= (rankAttacks(o, t) | fileAttacks(o, t)) & o & straight;
        else
            attackers |= (diag45Attacks(o, t) | diag135Attacks(o, t)) & o & diagonal;
    }
    attackers &= o;

    int n = 0, side = c;
    static const int order[5] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN};
    while (attackers && n < 32) {
        side ^= 1;
        int type = 0;
        u64 candidates = 0;
        // Cheapest man first. Kings are not in the order, so the exchange ends when only they
        // remain.
        for (int i = 0; i < 5; i++) {
            candidates = attackers & p.pieceb[order[i]] & p.colorb[side];
            if (candidates) {
                type = order[i];
                break;
            }
        }
        if (!type) break;
        p.colorb[side] ^= getLowestBit(candidates);
        o = p.colorb[0] | p.colorb[1];
        if (type == PAWN || type == BISHOP || type == QUEEN)
            attackers |= (diag45Attacks(o, t) | diag135Attacks(o, t)) & o & diagonal;
        if (type == ROOK || type == QUEEN) attackers |= (rankAttacks(o, t) | fileAttacks(o, t)) & o & straight;
        s[n + 1] = onSquare - s[n];
        onSquare = pval[type];
        n++;
        attackers &= o;
    }
    // Either side may decline to recapture, so each reply caps the gain before it: rook takes
    // pawn, guarded once, gives s[0] = P, s[1] = R - P, and ends as P - R.
    for (int k = n; k >= 1; k--)
        if (s[k] > -s[k - 1]) s[k - 1] = -s[k];

    p.colorb[0] = saved0;
    p.colorb[1] = saved1;
    return s[0];
}

int swapIfReached(Position& p, Move m) {
    const int c = ONMV(m), t = TO(m), opp = c ^ 1;
    const u64 o = (p.colorb[0] | p.colorb[1]) ^ BIT[FROM(m)];
    const u64 them = p.colorb[opp];
    const u64 straight = (p.pieceb[ROOK] | p.pieceb[QUEEN]) & them;
    const u64 diagonal = (p.pieceb[BISHOP] | p.pieceb[QUEEN]) & them;
    const u64 reached = (pcaps[64 * c + t] & p.pieceb[PAWN] & them) | (nmoves[t] & p.pieceb[KNIGHT] & them) |
                        (rookAttacks(o, t) & straight) | (bishopAttacks(o, t) & diagonal);
    return reached ? swap(p, m) : pval[CAP(m)];
}

}  // namespace kelvaris
