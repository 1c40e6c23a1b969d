// Iterative deepening, the time budget and the thinking output.
#pragma once
#include <cstdint>
#include "board/bitboard.h"

namespace kelvaris {

extern uint64_t searchtime;  // soft limit, ms
extern uint64_t maxtime;     // hard limit, ms
extern uint64_t starttime;   // ms
extern int iter;
extern int value[64];

constexpr int MAX_SEARCH_DEPTH = 63;
// Kept back from a fixed time per move (milliseconds).
constexpr uint64_t FIXED_TIME_RESERVE_MS = 150;

// Sets searchtime and maxtime from an xboard clock and the game ply: time
// left in centiseconds, moves per control (0: the whole game), increment in
// milliseconds (xboard sends fractions of a second) and fixed time per move
// in seconds (0: none).
void setTimeBudget(int timeLeft, int movesPerControl, int incrementMs, int fixedSeconds);
// Depth limit as the search can honour it: 1..63.
int clampDepth(int depthLimit);

// Budgets for a clock kept in milliseconds, as UCI sends it: the side's time
// left and increment, the moves to the next control (0: the rest of the game)
// and an overhead kept back for the pipes and the GUI; or a fixed time per move.
void setClockBudget(int64_t timeLeft, int64_t increment, int movesToGo, int64_t overhead);
void setMoveTimeBudget(int64_t moveTime, int64_t overhead);
// No clock: only the depth limit, a found mate or input end the search.
void setNoBudget();

// Prints a completed iteration for the front end that started the search,
// from iter, value, pv and the node counts; elapsed is in milliseconds since
// starttime. A nonzero result ends the iterations. Null: nothing is printed.
using IterationReport = int (*)(int elapsed);
extern IterationReport iterationReport;

// Clears the counters and the abort flag for a new search.
void newSearch();
// Iterative deepening for the side to move (checkers ch) up to the depth
// limit, within the budget from starttime. Leaves its result in value[iter]
// and pv[0]; returns the milliseconds elapsed at the last iteration.
int think(u64 ch, int depthLimit);

}  // namespace kelvaris
