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

// No sequence of legal moves can mate: bare kings, a minor piece against a
// bare king, or a bishop each on squares of one colour.
bool mateImpossible();
// Plays a game move on the record without judging the result or printing.
void playMove(Move m);
// Plays a game move and judges the position it leaves, printing any result.
int execMove(Move m);
void undo();
// At least n plies have been played since the position was set up.
bool canUndo(int n);
bool gameRecordFull();
// Makes room in a full record: the current position becomes an early ply,
// keeping the keys the repetition rule can still reach. No take-back can
// then go behind it.
void rebaseRecord();
// Prints the result of a position whose side to move has no move; returns its code.
int announceNoMoves(u64 checkers);

}  // namespace kelvaris
