// Iterative deepening, the time budget and the thinking output.
#pragma once
#include <cstdint>

namespace kelvaris {

extern uint64_t searchtime;  // soft limit, ms
extern uint64_t maxtime;     // hard limit, ms
extern uint64_t starttime;   // ms
extern int iter;
extern int value[64];

constexpr int MAX_SEARCH_DEPTH = 63;
// Kept back from a fixed time per move (milliseconds).
constexpr uint64_t FIXED_TIME_RESERVE_MS = 150;

// Sets searchtime and maxtime from the clock settings and the game ply.
void setTimeBudget(int timeLeft);
// Depth limit as the search can honour it: 1..63.
int clampDepth(int depthLimit);

// What calc reports when it plays no move; otherwise it returns the
// GameResult of the move it played.
enum CalcResult : int {
    CALC_RECORD_FULL = -1,        // the game record has no room for a move
    CALC_PONDER_OVER = -6,        // a ponder search ended unhit; the opponent is on move
};

// The engine's turn: a book move or a search; announces and plays the move.
// A ponder search that ends unhit takes its guess back and returns GAME_ON
// when the engine is on move after all (after "go"), else CALC_PONDER_OVER.
int calc(int depthLimit, int timeLeft);

}  // namespace kelvaris
