// The search threads. The main one runs in the thread of the front end that
// starts a search: only it reads input, prints and chooses the move.
#pragma once
#include "search/iterate.h"

namespace kelvaris {

// The main search thread. Its principal variation and ordering memory carry
// over from one search to the next, as a single-threaded engine's do.
SearchThread& mainThread();

// Searches root within limits: the main thread starts from the ordering
// memory given and leaves its own in it when it is done. Returns the
// milliseconds elapsed at its last iteration; the result is in mainThread().
int searchRoot(const Position& root, Ordering& ordering, SearchLimits& limits, SearchHost* host);

}  // namespace kelvaris
