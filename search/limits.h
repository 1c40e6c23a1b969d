// What a search is asked to do: depth, nodes, a mate to find, the clock and
// the root moves it may choose from. Either front end fills one in; the
// search reads nothing else of theirs.
#pragma once
#include <cstdint>
#include "board/moves.h"
#include "search/profile.h"

namespace kelvaris {

constexpr int MAX_SEARCH_DEPTH = 63;
constexpr int MAX_ROOT_MOVES = 256;
constexpr int MAX_MULTIPV = 32;
// The longest mate, in moves, that a search to MAX_SEARCH_DEPTH can find.
constexpr int MAX_MATE_MOVES = (MAX_SEARCH_DEPTH + 1) / 2;
// A limit no clock reaches.
constexpr uint64_t NO_TIME_LIMIT = ~0ULL >> 1;
// Kept back from a fixed time per move (milliseconds).
constexpr uint64_t FIXED_TIME_RESERVE_MS = 150;

struct SearchLimits {
    int depth = MAX_SEARCH_DEPTH;           // iterations, 1..63
    uint64_t nodes = 0;                     // nodes of search and quiescence, 0: no limit
    int mate = 0;                           // moves, 1..MAX_MATE_MOVES: stop at a mate found this near, 0: none
    uint64_t searchtime = NO_TIME_LIMIT;    // soft limit, ms: no new iteration after half of it
    uint64_t maxtime = NO_TIME_LIMIT;       // hard limit, ms
    uint64_t starttime = 0;                 // when the clock of this budget started, ms
    // Pondering or analysing: the clock is not consulted and a found mate
    // does not end the iterations; only the depth limit or input does.
    bool nostop = false;
    // A time per move: the search uses all of it, ending mid-iteration at
    // the limit, instead of starting no iteration after half of it.
    bool fixedTime = false;
    // The main thread searches alone, whatever the number of threads, as a
    // strength level was measured.
    bool mainThreadOnly = false;
    int multiPv = 1;                        // lines searched and reported, 1..MAX_MULTIPV
    int rootMoveCount = 0;                  // 0: every legal move
    SearchProfile profile = SearchProfile::Classic;
    Move rootMoves[MAX_ROOT_MOVES];
};

// m is on the root move list (never, when the list is empty).
bool isRootMove(const SearchLimits& l, Move m);
// Depth limit as the search can honour it: 1..63.
int clampDepth(int64_t depthLimit);

// Sets searchtime and maxtime from an xboard clock at game ply gamePly: time
// left in centiseconds, moves per control (0: the whole game), increment in
// milliseconds (xboard sends fractions of a second) and fixed time per move
// in seconds (0: none).
void setTimeBudget(SearchLimits& l, int gamePly, int timeLeft, int movesPerControl, int incrementMs,
                   int fixedSeconds);
// Budgets for a clock kept in milliseconds, as UCI sends it: the side's time
// left and increment, the moves to the next control (0: the rest of the game)
// and an overhead kept back for the pipes and the GUI; or a fixed time per move.
void setClockBudget(SearchLimits& l, int64_t timeLeft, int64_t increment, int64_t movesToGo, int64_t overhead);
void setMoveTimeBudget(SearchLimits& l, int64_t moveTime, int64_t overhead);
// No clock: only the depth limit, a found mate or input end the search.
void setNoBudget(SearchLimits& l);

}  // namespace kelvaris
