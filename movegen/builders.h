// Turning target sets into move words. Every generated move passes through
// one of these, lowest target square first.
#pragma once
#include "board/moves.h"
#include "board/queries.h"

namespace kelvaris {

constexpr int MAX_MOVES = 256;

// The count is kept in a local while appending: list words and the count may
// alias as far as the compiler knows, which would put a store and a reload of
// *n on the path of every word.
inline void regMoves(const Position& p, Move m, u64 targets, Move* list, int* n, int capture) {
    int k = *n;
    while (targets) {
        const int t = pullLsb(&targets);
        list[k++] = m | static_cast<Move>(t) << 6 | (capture ? static_cast<Move>(identPiece(p, t)) << 19 : 0);
    }
    *n = k;
}

inline void regMovesCaps(const Position& p, Move m, u64 captures, u64 quiets, Move* list, int* n) {
    regMoves(p, m, captures, list, n, 1);
    regMoves(p, m, quiets, list, n, 0);
}

inline void regPromotions(const Position& p, int from, int c, u64 targets, Move* list, int* n, int capture, int queen) {
    int k = *n;
    while (targets) {
        const int t = pullLsb(&targets);
        const Move m = static_cast<Move>(from | c << 18 | PAWN << 15 | t << 6) |
                       (capture ? static_cast<Move>(identPiece(p, t)) << 19 : 0);
        if (queen) list[k++] = m | QUEEN << 12;
        list[k++] = m | KNIGHT << 12;
        list[k++] = m | ROOK << 12;
        list[k++] = m | BISHOP << 12;
    }
    *n = k;
}

inline void regKings(const Position& p, Move m, u64 targets, Move* list, int* n, int c, int capture) {
    int k = *n;
    while (targets) {
        const int t = pullLsb(&targets);
        if (battacked(p, t, c)) continue;
        list[k++] = m | static_cast<Move>(t) << 6 | (capture ? static_cast<Move>(identPiece(p, t)) << 19 : 0);
    }
    *n = k;
}

// One word appended by a generator itself (castling).
inline void addMove(Move* list, int* n, Move m) { list[(*n)++] = m; }

// A list that is only counted. The generators run over it unchanged and
// leave in the count the length the real list would have: perft's last ply
// needs no more. Kings still test each target; everything else counts sets.
// Bits says how to count (TableBits, or HardBits in a popcount build).
template <class CountBits>
struct CountOnly {
    using Bits = CountBits;
    u64 attacks = 0;  // with mapped: every square the opponent attacks
    bool mapped = false;
};

// The squares the pieces of c's opponent attack under the current occupancy:
// what battacked(p, t, c) answers for every t at once.
inline u64 opponentAttacks(const Position& p, int c) {
    const int e = c ^ 1;
    const u64 them = p.colorb[e], o = occupied(p);
    const u64 pawns = them & p.pieceb[PAWN];
    u64 a = pawnsWest(pawns, e) | pawnsEast(pawns, e);
    a |= kmoves[p.kingpos[e]];
    for (u64 b = them & p.pieceb[KNIGHT]; b;) a |= nmoves[pullLsb(&b)];
    for (u64 b = them & (p.pieceb[ROOK] | p.pieceb[QUEEN]); b;) a |= rookAttacks(o, pullLsb(&b));
    for (u64 b = them & (p.pieceb[BISHOP] | p.pieceb[QUEEN]); b;) a |= bishopAttacks(o, pullLsb(&b));
    return a;
}

// A pawn has at most two targets in any one call: two tests beat a popcount.
inline int countPawnTargets(u64 t) { return (t != 0) + ((t & (t - 1)) != 0); }

template <class Bits>
KELVARIS_ALWAYS_INLINE void regMoves(const Position&, Move m, u64 targets, CountOnly<Bits>*, int* n, int) {
    *n += PIECE(m) == PAWN ? countPawnTargets(targets) : Bits::count(targets);
}
template <class Bits>
KELVARIS_ALWAYS_INLINE void regMovesCaps(const Position&, Move, u64 captures, u64 quiets, CountOnly<Bits>*, int* n) {
    *n += Bits::count(captures) + Bits::count(quiets);
}
template <class Bits>
KELVARIS_ALWAYS_INLINE void regPromotions(const Position&, int, int, u64 targets, CountOnly<Bits>*, int* n, int, int queen) {
    *n += (queen ? 4 : 3) * countPawnTargets(targets);
}
template <class Bits>
KELVARIS_ALWAYS_INLINE void regKings(const Position& p, Move, u64 targets, CountOnly<Bits>* list, int* n, int c, int) {
    if (list->mapped) {
        *n += Bits::count(targets & ~list->attacks);
        return;
    }
    int k = *n;
    while (targets) {
        const int t = pullLsb(&targets);
        if (!battacked(p, t, c)) k++;
    }
    *n = k;
}
template <class Bits>
KELVARIS_ALWAYS_INLINE void addMove(CountOnly<Bits>*, int* n, Move) {
    (*n)++;
}

}  // namespace kelvaris
