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
inline void regMoves(Move m, u64 targets, Move* list, int* n, int capture) {
    int k = *n;
    while (targets) {
        const int t = pullLsb(&targets);
        list[k++] = m | static_cast<Move>(t) << 6 | (capture ? static_cast<Move>(identPiece(t)) << 19 : 0);
    }
    *n = k;
}

inline void regMovesCaps(Move m, u64 captures, u64 quiets, Move* list, int* n) {
    regMoves(m, captures, list, n, 1);
    regMoves(m, quiets, list, n, 0);
}

inline void regPromotions(int from, int c, u64 targets, Move* list, int* n, int capture, int queen) {
    int k = *n;
    while (targets) {
        const int t = pullLsb(&targets);
        const Move m = static_cast<Move>(from | c << 18 | PAWN << 15 | t << 6) |
                       (capture ? static_cast<Move>(identPiece(t)) << 19 : 0);
        if (queen) list[k++] = m | QUEEN << 12;
        list[k++] = m | KNIGHT << 12;
        list[k++] = m | ROOK << 12;
        list[k++] = m | BISHOP << 12;
    }
    *n = k;
}

inline void regKings(Move m, u64 targets, Move* list, int* n, int c, int capture) {
    int k = *n;
    while (targets) {
        const int t = pullLsb(&targets);
        if (battacked(t, c)) continue;
        list[k++] = m | static_cast<Move>(t) << 6 | (capture ? static_cast<Move>(identPiece(t)) << 19 : 0);
    }
    *n = k;
}

// One word appended by a generator itself (castling).
inline void addMove(Move* list, int* n, Move m) { list[(*n)++] = m; }

// A list that is only counted. The generators run over it unchanged and
// leave in the count the length the real list would have: perft's last ply
// needs no more. Kings still test each target; everything else counts sets.
struct CountOnly {};

// A pawn has at most two targets in any one call: two tests beat a popcount.
inline int countPawnTargets(u64 t) { return (t != 0) + ((t & (t - 1)) != 0); }

inline void regMoves(Move m, u64 targets, CountOnly*, int* n, int) {
    *n += PIECE(m) == PAWN ? countPawnTargets(targets) : bitcnt(targets);
}
inline void regMovesCaps(Move, u64 captures, u64 quiets, CountOnly*, int* n) {
    *n += bitcnt(captures) + bitcnt(quiets);
}
inline void regPromotions(int, int, u64 targets, CountOnly*, int* n, int, int queen) {
    *n += (queen ? 4 : 3) * countPawnTargets(targets);
}
inline void regKings(Move, u64 targets, CountOnly*, int* n, int c, int) {
    int k = *n;
    while (targets) {
        const int t = pullLsb(&targets);
        if (!battacked(t, c)) k++;
    }
    *n = k;
}
inline void addMove(CountOnly*, int* n, Move) { (*n)++; }

}  // namespace kelvaris
