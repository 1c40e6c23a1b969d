// Whether a game has ended, and the result line that says how.
#pragma once
#include "board/moves.h"

namespace kelvaris {

// What a position reached by a game move means for the game; every value
// above GAME_ON ends it.
enum GameResult : int {
    GAME_ON = 0,
    GAME_REPETITION = 1,
    GAME_FIFTY = 2,
    GAME_MATERIAL = 3,
    GAME_STALEMATE = 4,
    GAME_BLACK_MATES = 5,
    GAME_WHITE_MATES = 6,
    GAME_NO_REPLY = 7,  // a guessed move (pondering) leaves no legal reply
};

// No sequence of legal moves can mate: bare kings, a minor piece against a
// bare king, or a bishop each on squares of one colour.
bool mateImpossible(const Position& p);
// The result of the position just reached by a game move: mate and
// stalemate when the side to move has no move, else the draw rules (a third
// occurrence is a repetition; insufficient material only where no mate is
// possible, as GUIs judge a claim).
int judge(Position& p);
// The result line a GUI expects for an ended game, without its line end;
// nullptr for GAME_ON and GAME_NO_REPLY.
const char* resultText(int result);

}  // namespace kelvaris
