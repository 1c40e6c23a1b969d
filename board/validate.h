// The position's invariants, recomputed from scratch: a self-check that debug
// builds run after every make and take-back and at every search node.
#pragma once
#include "board/position.h"

namespace kelvaris {

// The piece-square part of the key, from the boards.
u64 hashFromScratch(const Position& p);

// What is wrong with the position, or nullptr when nothing is: colour boards
// disjoint and covered by the piece boards, each square in one piece board,
// boards 0 and 4 empty, one king per side on kingpos, mat and hashb as the
// boards give them, castling rights backed by king and rook at home, an
// en-passant square behind a pawn that can just have stepped twice, and a
// halfmove counter the undo record can keep.
const char* positionProblem(const Position& p);

// Prints the problem and where it was seen, then aborts.
[[noreturn]] void positionFailure(const char* problem, const char* where);

// Debug builds only; release builds compile it to nothing.
inline void checkPosition(const Position& p, const char* where) {
#ifndef NDEBUG
    if (const char* problem = positionProblem(p)) positionFailure(problem, where);
#else
    (void)p;
    (void)where;
#endif
}

}  // namespace kelvaris
