/*
 * Finds pins by looking from both ends of a line: a piece that square k and a slider beyond it
 * both see stands between them.
 */
#include "board/queries.h"

namespace kelvaris {

u64 pinnedPieces(const Position& p, int k, int c) {
    const u64 own = p.colorb[c], other = p.colorb[c ^ 1], o = occupied(p);
    u64 result = 0;

    u64 x = (fileXray(o, k) | rankXray(o, k)) & own & (p.pieceb[ROOK] | p.pieceb[QUEEN]);
    if (x) {
        const u64 kline = fileAttacks(o, k) | rankAttacks(o, k);
        // With k on e1 and a rook on e8, a lone piece on e4 is seen from both; other drops c's
        // own.
        while (x) {
            const int q = pullLsb(&x);
            result |= (fileAttacks(o, q) | rankAttacks(o, q)) & other & o & kline;
        }
    }
    u64 y = (diag135Xray(o, k) | diag45Xray(o, k)) & own & (p.pieceb[BISHOP] | p.pieceb[QUEEN]);
    if (y) {
        const u64 kdiag = diag135Attacks(o, k) | diag45Attacks(o, k);
        while (y) {
            const int q = pullLsb(&y);
            result |= (diag135Attacks(o, q) | diag45Attacks(o, q)) & other & o & kdiag;
        }
    }
    return result;
}

}  // namespace kelvaris
