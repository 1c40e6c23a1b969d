// The start of every search of a game's position, the same from either
// front end: the clock, a book move when the book is used, else the search;
// and never a move left over from an earlier search.
#pragma once
#include "search/pool.h"
#include "session/game.h"
#include "session/settings.h"

namespace kelvaris {

struct SearchOutcome {
    Move best;      // a legal move of the side to move (within the root moves); 0: it has none
    bool fromBook;  // best is a book move: nothing was searched
    bool searched;  // the search ran (no book move, and there were moves)
    int elapsed;    // milliseconds at the search's last iteration
    RootLine line;  // the line of best when searched (its length 0 if none was found)
    int depth;      // the iteration that line comes from
};

// Searches g's position within limits, whose budget the caller has set: the
// clock starts now (limits.starttime), the search counters start at 0. With
// useBook the book is asked first. The settings' strength level or variety
// limits the search and chooses the move, and their search profile is the
// search that runs. The main thread's principal variation is the line of
// the move returned.
SearchOutcome launchSearch(Game& g, SearchLimits& limits, SearchHost* host, bool useBook,
                           const EngineSettings& settings);

}  // namespace kelvaris
