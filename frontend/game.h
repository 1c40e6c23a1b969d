// Playing and taking back game moves, and judging the result.
#pragma once
#include "board/moves.h"

namespace kelvaris {

// What execMove reports; every value above GAME_ON ends the game. While a
// ponder search is being set up nothing is judged or printed, and the only
// other answer is GAME_NO_REPLY: the guessed move leaves no legal reply.
enum GameResult : int {
    GAME_ON = 0,
    GAME_REPETITION = 1,
    GAME_FIFTY = 2,
    GAME_MATERIAL = 3,
    GAME_STALEMATE = 4,
    GAME_BLACK_MATES = 5,
    GAME_WHITE_MATES = 6,
    GAME_NO_REPLY = 7,
};

int execMove(Move m);
void undo();
// At least n plies have been played since the position was set up.
bool canUndo(int n);
bool gameRecordFull();
// Prints the result of a position whose side to move has no move; returns its code.
int announceNoMoves(u64 checkers);

}  // namespace kelvaris
