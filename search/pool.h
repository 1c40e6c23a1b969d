// The search threads. The main one runs in the thread of the front end that
// starts a search: only it reads input, prints and chooses the move. The
// helpers search the same root over the shared tables, each on its own
// board, and are made once, when the number of threads is set.
#pragma once
#include "search/iterate.h"

namespace kelvaris {

constexpr int MAX_THREADS = 64;

// The main search thread. Its principal variation and ordering memory carry
// over from one search to the next, as a single-threaded engine's do.
SearchThread& mainThread();

// Makes the pool n threads (clamped to 1..MAX_THREADS; 1 in builds without
// threads). Returns the number now running: the old number when the system
// refuses a thread, and when a search is under way (a fault of the caller,
// asserted in debug builds).
int setThreadCount(int n);
// MAX_THREADS, or 1 in builds without threads.
int maxThreadCount();
// The threads that search now, the main one included.
int threadCount();
// searchRoot is running: the threads and the tables must stay as they are.
bool searchUnderWay();

// Searches root within limits: the main thread starts from the ordering
// memory given and leaves its own in it when it is done; the helpers start
// from the same, search until the main thread stops and are idle again when
// this returns; with limits.mainThreadOnly they stay idle. Returns the milliseconds elapsed at the main thread's last
// iteration; the result is in mainThread().
int searchRoot(const Position& root, Ordering& ordering, SearchLimits& limits, SearchHost* host);

// Counts of every thread of the search under way (or the last one), as the
// reports count them; the helpers' are exact once the search is over. Call
// from the main thread.
NodeCounts searchCounts();

}  // namespace kelvaris
