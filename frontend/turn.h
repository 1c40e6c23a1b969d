// The engine's turn in xboard mode: a book move or a search, announced and played.
#pragma once

namespace kelvaris {

// What calc reports when it plays no move; otherwise it returns the
// GameResult of the move it played.
enum CalcResult : int {
    CALC_RECORD_FULL = -1,        // the game record has no room for a move
    CALC_PONDER_OVER = -6,        // a ponder search ended unhit; the opponent is on move
};

// A book move or a search for the side to move; announces and plays the move.
// A ponder search that ends unhit takes its guess back and returns GAME_ON
// when the engine is on move after all (after "go"), else CALC_PONDER_OVER.
int calc(int depthLimit, int timeLeft);

}  // namespace kelvaris
