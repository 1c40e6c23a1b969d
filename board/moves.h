// The move word, making and taking back moves, and draw detection.
#pragma once
#include <cstdint>
#include "board/keys.h"
#include "board/position.h"
#include "board/validate.h"

namespace kelvaris {

using Move = uint32_t;

// Move word: from 0-5, to 6-11, promotion 12-14, piece 15-17, side 18, captured 19-21.
inline int FROM(Move m) { return m & 63; }
inline int TO(Move m) { return (m >> 6) & 63; }
inline int PROM(Move m) { return (m >> 12) & 7; }
inline int PIECE(Move m) { return (m >> 15) & 7; }
inline int ONMV(Move m) { return (m >> 18) & 1; }
inline int CAP(Move m) { return (m >> 19) & 7; }
inline Move makeMove(int from, int to, int prom, int piece, int side, int cap) {
    return static_cast<Move>(from | to << 6 | prom << 12 | piece << 15 | side << 18 | cap << 19);
}
// A castling by Chess960 rules is the king's word with its rook's square as
// the target and the king's code in the promotion field, which no pawn move
// has ("the king takes its own rook"). Castling of normal chess stays the
// king's two-file step.
constexpr Move ROOK_CASTLE = static_cast<Move>(KING) << 12;
constexpr Move PROMOTION_FIELD = 7u << 12;
inline bool isRookCastle(Move m) { return PROM(m) == KING; }
// The piece a pawn becomes, 0 for none (and for a castling).
inline int promotedTo(Move m) { return isRookCastle(m) ? 0 : PROM(m); }
// Where the king on king and its rook on rook go when they castle: the g-
// and f-file when the rook stands on the king side, else the c- and d-file.
inline int castleKingTo(int king, int rook) { return (king & 0x38) + (rook > king ? 6 : 2); }
inline int castleRookTo(int king, int rook) { return (king & 0x38) + (rook > king ? 5 : 3); }
constexpr int MOVE_BITS = 22;
constexpr Move MOVE_MASK = (1u << MOVE_BITS) - 1;

// Undo record: count 0-16, flags 17-26, mat + 16384 in 27-41, move word 42-63.
constexpr int RECORD_FLAGS_SHIFT = 17, RECORD_MAT_SHIFT = 27, RECORD_MOVE_SHIFT = 42;
constexpr int RECORD_MAT_BIAS = 16384;
static_assert(RECORD_MOVE_SHIFT + MOVE_BITS == 64, "the move word fills the top of the record");
inline uint64_t makeRecord(const Position& p, Move m) {
    return static_cast<uint64_t>(p.count & 0x1ffff) | static_cast<uint64_t>(p.flags) << RECORD_FLAGS_SHIFT |
           static_cast<uint64_t>(p.mat + RECORD_MAT_BIAS) << RECORD_MAT_SHIFT |
           static_cast<uint64_t>(m) << RECORD_MOVE_SHIFT;
}
inline Move recordMove(uint64_t r) { return static_cast<Move>(r >> RECORD_MOVE_SHIFT); }
inline void restoreFromRecord(Position& p, uint64_t r) {
    p.count = static_cast<int>(r & 0x1ffff);
    p.flags = static_cast<int>((r >> RECORD_FLAGS_SHIFT) & 0x3ff);
    p.mat = static_cast<int32_t>((r >> RECORD_MAT_SHIFT) & 0x7fff) - RECORD_MAT_BIAS;
}

constexpr int DRAW_NONE = 0, DRAW_REPETITION = 1, DRAW_FIFTY = 2, DRAW_MATERIAL = 3;

// The keys of the rooks the rights held belong to, where they are off the
// corners (Chess960); 0 in normal chess.
inline u64 rookKey(const Position& p) { return p.rookKeys[(p.flags >> 6) & 15]; }

inline u64 repetitionKey(const Position& p, int side) {
    return p.hashb ^ hashxor[KEY_STATE_WHITE + 2048 * side + p.flags] ^ rookKey(p);
}

void move(Position& p, Move m, int c);
// What a second move(m, c) puts back (pieces, kingpos, hashb), without the
// flags, count and mat work that the undo record overwrites anyway.
void takeBack(Position& p, Move m, int c);

inline void doMove(Position& p, Move m, int c) {
    p.mstack[p.count & PLY_MASK] = makeRecord(p, m);
    move(p, m, c);
    checkPosition(p, "after a make");
}

inline void undoMove(Position& p, Move m, int c) {
    const uint64_t r = p.mstack[(p.count - 1) & PLY_MASK];
    takeBack(p, m, c);
    restoreFromRecord(p, r);
    checkPosition(p, "after a take-back");
}

int isDraw(const Position& p, u64 key, int n);

}  // namespace kelvaris
