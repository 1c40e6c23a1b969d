#include "game/record.h"

#include <climits>
#include <cstring>

namespace kelvaris {

void playMove(Position& p, Move m) {
    doMove(p, m, p.onmove);
    // The undo record keeps 7 bits of the halfmove counter. Past 100 the
    // fifty-move rule already applies, so the counter stops there; otherwise
    // a take-back after 128 quiet plies would restore it cut to 7 bits.
    if (halfmoves(p) > 100) p.count = (p.count & PLY_MASK) | 100 << HALFMOVE_SHIFT;
    p.onmove ^= 1;
    p.hstack[p.count & PLY_MASK] = repetitionKey(p, p.onmove);
}

void undo(Position& p) {
    p.onmove ^= 1;
    const uint64_t r = p.mstack[(p.count - 1) & PLY_MASK];
    move(p, recordMove(r), p.onmove);
    restoreFromRecord(p, r);
    checkPosition(p, "after undo");
}

bool canUndo(const Position& p, int n) { return plyIndex(p) - p.setupPly >= n; }

bool gameRecordFull(const Position& p) { return plyIndex(p) >= MAX_GAME_PLY; }

void rebaseRecord(Position& p) {
    const int ply = plyIndex(p);
    const int h = halfmoves(p);
    // Move by an even number of plies, so that the ply index keeps the
    // parity of the side to move.
    const int shift = (ply - h) & ~1;
    if (shift <= 0) return;
    const int b = ply - shift;
    // Only the positions since the last capture or pawn move can repeat.
    std::memmove(&p.hstack[b - h], &p.hstack[ply - h], sizeof(p.hstack[0]) * static_cast<size_t>(h + 1));
    std::memset(p.hstack, 0, sizeof(p.hstack[0]) * static_cast<size_t>(b - h));
    p.count = (p.count & ~PLY_MASK) | b;
    // The label goes on counting; it saturates long before any game gets there.
    p.labelPly = p.labelPly > INT_MAX - 1 - shift ? INT_MAX - 1 : p.labelPly + shift;
    // The undo records below are gone with the plies they belonged to.
    p.setupPly = b;
}

}  // namespace kelvaris
