// The engine's turn in xboard mode: a book move or a search, announced and played.
#pragma once
#include "xboard/session.h"

namespace kelvaris {

// How the engine's turn ended.
enum TurnResult : int {
    TURN_PLAYED,       // its move was played and the game goes on
    TURN_GAME_OVER,    // its move ended the game, or it had none
    TURN_RECORD_FULL,  // the game record has no room for a move
    TURN_PONDER_OVER,  // a ponder search ended unhit; the opponent is on move
    TURN_ON_MOVE,      // a ponder search ended unhit, and the engine is on move after all ("go")
};

// The search's limits from the xboard settings: depth limit (clamped to
// 1..63), the clock (time left in centiseconds), moves per control,
// increment, fixed time per move, at game ply gamePly; a ponder search
// (pondering) is not bound by the clock until it is hit.
SearchLimits xboardLimits(const XboardSession& s, int depthLimit, int timeLeft, int gamePly);

// A book move or a search for the side to move; announces and plays the
// move. A ponder search that ends unhit takes its guess back.
TurnResult calc(XboardSession& s, int depthLimit, int timeLeft);

}  // namespace kelvaris
