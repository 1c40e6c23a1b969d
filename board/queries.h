// Who attacks a square, and which pieces are pinned.
#pragma once
#include "board/attacks.h"
#include "board/position.h"

namespace kelvaris {

// 1 if any piece of c's opponent attacks s under the current occupancy.
inline int battacked(const Position& p, int s, int c) {
    const u64 e = p.colorb[c ^ 1];
    if (e & pcaps[64 * c + s] & p.pieceb[PAWN]) return 1;
    if (e & nmoves[s] & p.pieceb[KNIGHT]) return 1;
    if (e & kmoves[s] & p.pieceb[KING]) return 1;
    const u64 o = occupied(p);
    const u64 straight = e & (p.pieceb[ROOK] | p.pieceb[QUEEN]);
    if (rankAttacks(o, s) & straight) return 1;
    if (fileAttacks(o, s) & straight) return 1;
    const u64 diagonal = e & (p.pieceb[BISHOP] | p.pieceb[QUEEN]);
    if (diag45Attacks(o, s) & diagonal) return 1;
    if (diag135Attacks(o, s) & diagonal) return 1;
    return 0;
}

// The opponent's knights and sliders that attack s.
inline u64 reach(const Position& p, int s, int c) {
    const u64 e = p.colorb[c ^ 1];
    const u64 o = occupied(p);
    const u64 straight = p.pieceb[ROOK] | p.pieceb[QUEEN];
    const u64 diagonal = p.pieceb[BISHOP] | p.pieceb[QUEEN];
    return (diag45Attacks(o, s) & e & diagonal) | (fileAttacks(o, s) & e & straight) |
           (rankAttacks(o, s) & e & straight) | (nmoves[s] & e & p.pieceb[KNIGHT]) |
           (diag135Attacks(o, s) & e & diagonal);
}

// The opponent's pawns, knights and sliders that attack s (no king).
inline u64 attacked(const Position& p, int s, int c) {
    return (p.colorb[c ^ 1] & pcaps[64 * c + s] & p.pieceb[PAWN]) | reach(p, s, c);
}

// Checkers of side c: what attacked() reports on c's king.
inline u64 checkersOf(const Position& p, int c) { return attacked(p, p.kingpos[c], c); }

// Pieces of colour c^1 pinned against square k by sliders of colour c.
u64 pinnedPieces(const Position& p, int k, int c);

// pinnedPieces(k, c ^ 1) for side c's king on k: the pieces of c pinned
// against it. Most positions have no enemy slider on any line through the
// king, which the empty-board attack sets tell without a line key.
inline u64 pinsOn(const Position& p, int k, int c) {
    const u64 e = p.colorb[c ^ 1];
    const u64 straight = e & (p.pieceb[ROOK] | p.pieceb[QUEEN]), diagonal = e & (p.pieceb[BISHOP] | p.pieceb[QUEEN]);
    if (!(rookAttacks(0, k) & straight) && !(bishopAttacks(0, k) & diagonal)) return 0;
    return pinnedPieces(p, k, c ^ 1);
}

constexpr int DIR_RANK = 8, DIR_FILE = 16, DIR_45 = 32, DIR_135 = 64;

inline int getDir(int a, int b) {
    if (!((a ^ b) & 0x38)) return DIR_RANK;
    if (!((a ^ b) & 7)) return DIR_FILE;
    if (((a - b) % 9) == 0) return DIR_45;
    return DIR_135;
}

// Attack set of a pinned slider on sq along its pin line to the king on k,
// or nothing if the piece cannot move along that line.
inline u64 pinnedSliderTargets(int sq, int piece, int k, u64 o) {
    const int dir = getDir(sq, k);
    const bool straight = piece == ROOK || piece == QUEEN;
    const bool diagonal = piece == BISHOP || piece == QUEEN;
    if (dir == DIR_RANK && straight) return rankAttacks(o, sq);
    if (dir == DIR_FILE && straight) return fileAttacks(o, sq);
    if (dir == DIR_45 && diagonal) return diag45Attacks(o, sq);
    if (dir == DIR_135 && diagonal) return diag135Attacks(o, sq);
    return 0;
}

}  // namespace kelvaris
