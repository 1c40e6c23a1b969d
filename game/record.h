// The game record: game moves played and taken back on a position, with the
// keys the repetition rule reads.
#pragma once
#include "board/moves.h"

namespace kelvaris {

// Plays a game move of the side to move: its undo record, the move, the side
// to move flipped and the new position's repetition key.
void playMove(Position& p, Move m);
// Takes back the last game move.
void undo(Position& p);
// At least n plies have been played since the position was set up.
bool canUndo(const Position& p, int n);
// No room is left for another game move and a search above it.
bool gameRecordFull(const Position& p);
// Makes room in a full record: the current position becomes an early ply,
// keeping the keys the repetition rule can still reach. No take-back can
// then go behind it.
void rebaseRecord(Position& p);

}  // namespace kelvaris
