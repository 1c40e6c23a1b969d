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
constexpr Move MOVE_MASK = 0x3fffff;
inline bool isCastling(Move m) { return PIECE(m) == KING && ((FROM(m) ^ TO(m)) & 3) == 2; }

// Undo record: count 0-16, flags 17-26, mat + 16384 in 27-41, move word 42-63.
inline uint64_t makeRecord(Move m) {
    return static_cast<uint64_t>(count & 0x1ffff) | static_cast<uint64_t>(flags) << 17 |
           static_cast<uint64_t>(mat + 16384) << 27 | static_cast<uint64_t>(m) << 42;
}
inline Move recordMove(uint64_t r) { return static_cast<Move>(r >> 42); }
inline void restoreFromRecord(uint64_t r) {
    count = static_cast<int>(r & 0x1ffff);
    flags = static_cast<int>((r >> 17) & 0x3ff);
    mat = static_cast<int32_t>((r >> 27) & 0x7fff) - 16384;
}

extern uint64_t mstack[1024];
extern u64 hstack[1024];

constexpr int DRAW_NONE = 0, DRAW_REPETITION = 1, DRAW_FIFTY = 2, DRAW_MATERIAL = 3;

inline u64 repetitionKey(int side) { return hashb ^ hashxor[KEY_STATE_WHITE + 2048 * side + flags]; }

void move(Move m, int c);
// What a second move(m, c) puts back (pieces, kingpos, hashb), without the
// flags, count and mat work that the undo record overwrites anyway.
void takeBack(Move m, int c);

inline void doMove(Move m, int c) {
    mstack[count & PLY_MASK] = makeRecord(m);
    move(m, c);
    checkPosition("after a make");
}

inline void undoMove(Move m, int c) {
    const uint64_t r = mstack[(count - 1) & PLY_MASK];
    takeBack(m, c);
    restoreFromRecord(r);
    checkPosition("after a take-back");
}

int isDraw(u64 key, int n);

}  // namespace kelvaris
