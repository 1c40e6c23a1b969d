#include "movegen/swap.h"

#include "board/queries.h"

namespace kelvaris {

int swap(Move m) {
    const int c = ONMV(m), f = FROM(m), t = TO(m), p = PIECE(m), x = CAP(m);
    const u64 saved0 = colorb[0], saved1 = colorb[1];
    const u64 straight = pieceb[ROOK] | pieceb[QUEEN];
    const u64 diagonal = pieceb[BISHOP] | pieceb[QUEEN];

    u64 attackers = (pcaps[64 * BLACK + t] & pieceb[PAWN] & colorb[WHITE]) |
                    (pcaps[64 * WHITE + t] & pieceb[PAWN] & colorb[BLACK]) | reach(t, WHITE) | reach(t, BLACK);
    int s[33];
    s[0] = pval[x];
    colorb[c] ^= BIT[f];
    int onSquare = pval[p];

    u64 o = colorb[0] | colorb[1];
    if (p != KNIGHT && p != KING) {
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
        for (int i = 0; i < 5; i++) {
            candidates = attackers & pieceb[order[i]] & colorb[side];
            if (candidates) {
                type = order[i];
                break;
            }
        }
        if (!type) break;
        colorb[side] ^= getLowestBit(candidates);
        o = colorb[0] | colorb[1];
        if (type == PAWN || type == BISHOP || type == QUEEN)
            attackers |= (diag45Attacks(o, t) | diag135Attacks(o, t)) & o & diagonal;
        if (type == ROOK || type == QUEEN) attackers |= (rankAttacks(o, t) | fileAttacks(o, t)) & o & straight;
        s[n + 1] = onSquare - s[n];
        onSquare = pval[type];
        n++;
        attackers &= o;
    }
    for (int k = n; k >= 1; k--)
        if (s[k] > -s[k - 1]) s[k - 1] = -s[k];

    colorb[0] = saved0;
    colorb[1] = saved1;
    return s[0];
}

}  // namespace kelvaris
