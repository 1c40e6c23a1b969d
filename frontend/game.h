// Playing and taking back game moves, and judging the result.
#pragma once
#include "board/moves.h"

namespace kelvaris {

// Result codes of execMove.
constexpr int GAME_ON = 0, GAME_REPETITION = 1, GAME_FIFTY = 2, GAME_MATERIAL = 3, GAME_STALEMATE = 4,
              GAME_BLACK_MATES = 5, GAME_WHITE_MATES = 6;

int execMove(Move m);
void undo();
// At least n plies have been played since the position was set up.
bool canUndo(int n);
bool gameRecordFull();
// Prints the result of a position whose side to move has no move; returns its code.
int announceNoMoves(u64 checkers);

}  // namespace kelvaris
