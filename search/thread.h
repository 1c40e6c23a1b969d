// The state one search thread owns: its own board, move lists, ordering
// memory, principal variation and counters. Nothing of it is shared; the
// transposition tables are the only thing the threads have in common.
#pragma once
#include <atomic>
#include <cstdint>
#include "eval/pawn_cache.h"
#include "movegen/generate.h"
#include "search/limits.h"
#include "search/ordering.h"

namespace kelvaris {

struct SearchThread;

// What the front end that starts a search lends the main thread: a look at
// the input at every poll and the report of every completed iteration.
struct SearchHost {
    // Nonzero: the search must stop now. A ponder hit may turn the search
    // into a timed one here (limits.nostop, limits.starttime).
    virtual int inputCheck(SearchLimits& limits) = 0;
    // Prints the iteration just completed (elapsed ms since starttime).
    // Nonzero: no further iteration.
    virtual int iterationReport(const SearchThread& t, int elapsed) = 0;
    // The main thread begins root move number (from 1) of its iteration.
    virtual void rootMoveStarted(const SearchThread&, Move, int) {}

protected:
    ~SearchHost() = default;
};

// The clock and waiting input are checked every POLL_INTERVAL nodes of search
// and quiescence together: a quiescence explosion under a few search nodes
// must not run past the time limits, and a line that arrives (a ponder hit)
// is seen within about a millisecond. Asking costs a look at the lines the
// reader thread has already taken in, not a call to the system.
constexpr uint64_t POLL_INTERVAL = 1024;
static_assert((POLL_INTERVAL & (POLL_INTERVAL - 1)) == 0, "the poll test is a mask");

// One line of a search of several (MultiPV): the best line among the root
// moves the lines before it left out.
struct RootLine {
    Move pv[MAX_PLY];
    int length;
    int value;
    bool lowerBound;  // its iteration was cut short
    // The value is at most this: a search that failed low in a window
    // around the last value and stopped before it searched again.
    bool upperBound;
};

// What only the extended search keeps: quiet-move history by side and
// squares and capture history by piece, target and victim, both pulled
// toward zero as they grow (so they follow the search instead of saturating),
// the reply that refuted each move, and per ply the static evaluation, the
// move played and the move a singular test leaves out. A thread keeps it
// from search to search.
constexpr int HISTORY_MAX = 16384;
struct ExtendedMemory {
    int16_t history[2][4096];
    int16_t captureHistory[8][64][8];
    Move counter[8][64];
    int eval[MAX_PLY];
    Move played[MAX_PLY];
    Move excluded[MAX_PLY];
};

struct SearchThread : Position, Ordering {
    Move movelist[MAX_PLY][MAX_MOVES];  // per ply from the root
    int movenum[MAX_PLY];
    Move pv[MAX_PLY][MAX_PLY];          // row p: the line found at ply p, from column p
    int pvlength[MAX_PLY];
    uint64_t nodes = 0;                 // search nodes
    uint64_t qnodes = 0;                // moves made in quiescence
    uint64_t evals = 0;                 // static evaluations
    int iter = 0;                       // the iteration under way (= root depth)
    int value[MAX_PLY];                 // root value of each completed iteration
    int noabort = 0;                    // the soft limit is suspended: the first root move fell back
    int seldepth = 0;                   // the deepest ply the iteration reached
    int rootMovesSearched = 0;          // of the iteration under way
    // Several lines: each iteration searches line k without the first moves
    // of lines 0..k-1 (excluded), and keeps them ordered by value.
    int lineCount = 0;
    int excludedCount = 0;
    Move excluded[MAX_MULTIPV];
    RootLine lines[MAX_MULTIPV];
    ExtendedMemory ext;
    PawnCache pawnCache;                // the tuned evaluation's pawn terms, by structure
    int rootValue = 0;                  // of the last completed iteration
    int doneDepth = 0;                  // the last completed iteration
    bool failedLow = false;             // the iteration under way failed low in its window
    std::atomic<int> sabort{0};         // the search must stop and unwind
    bool mainThread = true;             // polls the clock and the input; helpers never do
    uint64_t nodeLimit = ~0ULL;         // nodes + qnodes at which this thread stops
    SearchLimits* limits = nullptr;     // of the search under way
    SearchHost* host = nullptr;         // main thread only; may be null
    // The counts as other threads may read them, brought up to date at
    // every poll interval and when the thread's search ends.
    std::atomic<uint64_t> seenNodes{0}, seenQnodes{0}, seenEvals{0};

    SearchThread() = default;
    SearchThread(const SearchThread&) = delete;
    SearchThread& operator=(const SearchThread&) = delete;
};

struct NodeCounts {
    uint64_t nodes, qnodes, evals;
};

inline void publishCounts(SearchThread& t) {
    t.seenNodes.store(t.nodes, std::memory_order_relaxed);
    t.seenQnodes.store(t.qnodes, std::memory_order_relaxed);
    t.seenEvals.store(t.evals, std::memory_order_relaxed);
}
inline NodeCounts publishedCounts(const SearchThread& t) {
    return {t.seenNodes.load(std::memory_order_relaxed), t.seenQnodes.load(std::memory_order_relaxed),
            t.seenEvals.load(std::memory_order_relaxed)};
}

inline bool sameLine(const RootLine& a, const RootLine& b) {
    if (a.length != b.length) return false;
    for (int i = 0; i < a.length; i++)
        if (a.pv[i] != b.pv[i]) return false;
    return true;
}

// Copies the thread's principal variation, as it stands, into line.
inline void copyMainLine(RootLine& line, const SearchThread& t) {
    line.length = t.pvlength[0];
    for (int i = 0; i < line.length; i++) line.pv[i] = t.pv[0][i];
}

// Makes line the thread's principal variation.
inline void followLine(SearchThread& t, const RootLine& line) {
    t.pvlength[0] = line.length;
    for (int i = 0; i < line.length; i++) t.pv[0][i] = line.pv[i];
}

inline bool aborted(const SearchThread& t) { return t.sabort.load(std::memory_order_relaxed) != 0; }
inline void abortSearch(SearchThread& t) { t.sabort.store(1, std::memory_order_relaxed); }

// The clock, then the front end's look at the input (main thread).
void poll(SearchThread& t);
// Call after counting a node in nodes or qnodes.
inline void nodeCounted(SearchThread& t) {
    const uint64_t n = t.nodes + t.qnodes;
    if ((n & (POLL_INTERVAL - 1)) == 0) {
        if (t.mainThread)
            poll(t);
        else
            publishCounts(t);
    }
    // The first iteration always completes: even the smallest node limit
    // gets a move that was searched.
    if (n >= t.nodeLimit && t.iter > 1) abortSearch(t);
}

// Clears the counters and the abort flag for a new search.
void newSearch(SearchThread& t);

}  // namespace kelvaris
