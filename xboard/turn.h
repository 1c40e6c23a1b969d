// The engine's turn in xboard mode: a book move or a search, announced and played.
#pragma once
#include "xboard/session.h"

namespace kelvaris {

// What calc reports when it plays no move; otherwise it returns the
// GameResult of the move it played.
enum CalcResult : int {
    CALC_RECORD_FULL = -1,  // the game record has no room for a move
    CALC_PONDER_OVER = -6,  // a ponder search ended unhit; the opponent is on move
};

// The search's limits from the xboard settings: depth limit (clamped to
// 1..63), the clock (time left in centiseconds), moves per control,
// increment, fixed time per move, at game ply gamePly; a ponder search
// (pondering) is not bound by the clock until it is hit.
SearchLimits xboardLimits(const XboardSession& s, int depthLimit, int timeLeft, int gamePly);

// A book move or a search for the side to move; announces and plays the move.
// A ponder search that ends unhit takes its guess back and returns GAME_ON
// when the engine is on move after all (after "go"), else CALC_PONDER_OVER.
int calc(XboardSession& s, int depthLimit, int timeLeft);

}  // namespace kelvaris
