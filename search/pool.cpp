#include "search/pool.h"

#include <cassert>

#include "board/queries.h"
#include "search/search.h"
#include "search/xtable.h"

#if !defined(__EMSCRIPTEN__)
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#define KELVARIS_THREADS 1
#endif

namespace kelvaris {

SearchThread& mainThread() {
    static SearchThread main;
    return main;
}

#if defined(KELVARIS_THREADS)

// Lazy helpers would all walk the main thread's tree at the same depth:
// each skips some depths instead, in a pattern of its own, so that at any
// time the threads spread over two or three depths.
constexpr int SKIP_PATTERNS = 20;
static const int skipSize[SKIP_PATTERNS] = {1, 1, 1, 2, 2, 2, 1, 3, 2, 2, 1, 3, 3, 2, 2, 1, 3, 3, 3, 2};
static const int skipPhase[SKIP_PATTERNS] = {0, 1, 0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5, 6, 3, 4, 5, 6, 7};

static bool skipsDepth(int helper, int depth) {
    const int i = (helper - 1) % SKIP_PATTERNS;
    return ((depth + skipPhase[i]) / skipSize[i]) % 2 != 0;
}

struct Helper {
    int index;  // 1, 2, ...: the main thread is 0
    SearchThread thread;
    std::thread os;
};

static struct Pool {
    std::mutex lock;
    std::condition_variable wake;   // a search starts, or helpers must end
    std::condition_variable idle;   // a helper has finished its search
    std::unique_ptr<Helper> helpers[MAX_THREADS];
    int count = 0;                  // helpers running
    int keep = MAX_THREADS;         // helpers with a higher index end
    uint64_t generation = 0;        // searches started
    int busy = 0;                   // helpers still searching
    int joined = 0;                 // helpers in the search under way, or the last one
} pool;

// A helper's search: iterative deepening, skipping its depths, until the
// main thread stops it; past the main thread's depth limit too, so that it
// helps to the end. It reads no clock and no input.
template <SearchProfile P>
static void helperSearch(Helper& h) {
    SearchThread& t = h.thread;
    const u64 ch = checkersOf(t, t.onmove);
    for (t.iter = 1; t.iter <= MAX_SEARCH_DEPTH; t.iter++) {
        if (t.iter > 1 && skipsDepth(h.index, t.iter)) continue;
        t.noabort = 0;
        t.value[t.iter] = searchIteration<P>(t, ch);
        if (aborted(t)) break;
        t.rootValue = t.value[t.iter];
        t.doneDepth = t.iter;
        // The line of the finished iteration, which the move choice may take.
        if (t.pvlength[0] > 0) {
            RootLine& line = t.lines[0];
            line.length = t.pvlength[0];
            for (int i = 0; i < line.length; i++) line.pv[i] = t.pv[0][i];
            line.value = t.rootValue;
            line.lowerBound = false;
            line.upperBound = false;
            t.lineCount = 1;
        }
    }
    publishCounts(t);
}

static void helperMain(Helper* h, uint64_t seen) {
    for (;;) {
        {
            std::unique_lock<std::mutex> l(pool.lock);
            pool.wake.wait(l, [&] { return h->index > pool.keep || pool.generation != seen; });
            if (h->index > pool.keep) return;
            seen = pool.generation;
        }
        if (h->thread.limits->profile == SearchProfile::Extended)
            helperSearch<SearchProfile::Extended>(*h);
        else
            helperSearch<SearchProfile::Classic>(*h);
        {
            std::lock_guard<std::mutex> l(pool.lock);
            if (--pool.busy == 0) pool.idle.notify_all();
        }
    }
}

// Ends the helpers beyond the first keep, and waits for them.
static void endHelpersBeyond(int keep) {
    {
        std::lock_guard<std::mutex> l(pool.lock);
        pool.keep = keep;
    }
    pool.wake.notify_all();
    for (int i = keep; i < pool.count; i++) {
        pool.helpers[i]->os.join();
        pool.helpers[i].reset();
    }
    pool.count = keep;
    // The helpers that stay read keep whenever they wake.
    std::lock_guard<std::mutex> l(pool.lock);
    pool.keep = MAX_THREADS;
}

// Starts helper number i + 1 in slot i; false when the system refuses the
// memory or the thread.
static bool startHelper(int i) {
    Helper* h = new (std::nothrow) Helper;
    if (!h) return false;
    pool.helpers[i].reset(h);
    h->index = i + 1;
    h->thread.mainThread = false;
    try {
        // Searches started before this helper was made are none of its business.
        h->os = std::thread(helperMain, h, pool.generation);
    } catch (const std::system_error&) {
        pool.helpers[i].reset();
        return false;
    }
    pool.count = i + 1;
    return true;
}

static std::atomic<bool> searching{false};  // searchRoot is under way

int setThreadCount(int n) {
    n = n < 1 ? 1 : (n > MAX_THREADS ? MAX_THREADS : n);
    assert(!searching && "the threads change between searches");
    if (searching) return pool.count + 1;
    const int had = pool.count;
    if (n - 1 <= had) {
        endHelpersBeyond(n - 1);
        return n;
    }
    // Added one by one: when the system refuses one, the count stays as it was.
    for (int i = had; i < n - 1; i++) {
        if (!startHelper(i)) {
            endHelpersBeyond(had);
            break;
        }
    }
    return pool.count + 1;
}

bool searchUnderWay() { return searching; }

int maxThreadCount() { return MAX_THREADS; }
int threadCount() { return pool.count + 1; }

// The extended search plays the line of the thread whose finished iteration
// went deepest, the better value among equal depths: a helper that finished
// a depth the main thread did not has seen further. The main thread's own
// line stands unless a helper's is better.
static void voteMove(SearchThread& t, const SearchLimits& limits) {
    if (limits.multiPv > 1 || t.lineCount != 1) return;
    int depth = t.doneDepth, value = t.rootValue;
    const RootLine* chosen = nullptr;
    for (int i = 0; i < pool.joined; i++) {
        const SearchThread& h = pool.helpers[i]->thread;
        if (h.lineCount != 1 || h.doneDepth == 0) continue;
        if (h.doneDepth > depth || (h.doneDepth == depth && h.rootValue > value)) {
            depth = h.doneDepth;
            value = h.rootValue;
            chosen = &h.lines[0];
        }
    }
    if (!chosen || chosen->pv[0] == t.lines[0].pv[0]) return;
    t.lines[0] = *chosen;
    followLine(t, t.lines[0]);
}

int searchRoot(const Position& root, Ordering& ordering, SearchLimits& limits, SearchHost* host) {
    SearchThread& t = mainThread();
    static_cast<Position&>(t) = root;
    static_cast<Ordering&>(t) = ordering;
    searching = true;
    xAge++;
    const int helpers = limits.mainThreadOnly ? 0 : pool.count;
    pool.joined = helpers;
    // The node limit is shared out: together the threads stop near it.
    const uint64_t share = limits.nodes ? (limits.nodes + helpers) / (helpers + 1) : 0;
    if (helpers) {
        for (int i = 0; i < helpers; i++) {
            SearchThread& h = pool.helpers[i]->thread;
            static_cast<Position&>(h) = root;
            static_cast<Ordering&>(h) = ordering;
            newSearch(h);
            h.lineCount = 0;
            h.limits = &limits;
            h.host = nullptr;
            h.nodeLimit = share ? share : ~0ULL;
        }
        {
            std::lock_guard<std::mutex> l(pool.lock);
            pool.busy = helpers;
            pool.generation++;
        }
        pool.wake.notify_all();
    }
    const int elapsed = think(t, checkersOf(t, t.onmove), limits, host, share);
    if (helpers) {
        // Stopped by its share of the node limit, the main thread lets the
        // helpers reach theirs; stopped by anything else, it stops them.
        const bool sharedOut = share && t.nodes + t.qnodes >= t.nodeLimit;
        if (!sharedOut)
            for (int i = 0; i < helpers; i++) abortSearch(pool.helpers[i]->thread);
        std::unique_lock<std::mutex> l(pool.lock);
        pool.idle.wait(l, [] { return pool.busy == 0; });
        l.unlock();
        if (limits.profile == SearchProfile::Extended && has<SearchProfile::Extended>(X_THREAD_VOTE)) voteMove(t, limits);
    }
    searching = false;
    ordering = static_cast<const Ordering&>(t);
    return elapsed;
}

NodeCounts searchCounts() {
    // The main thread's own counts are its live ones: this runs in it.
    const SearchThread& t = mainThread();
    NodeCounts c{t.nodes, t.qnodes, t.evals};
    for (int i = 0; i < pool.joined; i++) {
        const NodeCounts h = publishedCounts(pool.helpers[i]->thread);
        c.nodes += h.nodes;
        c.qnodes += h.qnodes;
        c.evals += h.evals;
    }
    return c;
}

#else

static bool searching = false;  // searchRoot is under way

int setThreadCount(int) { return 1; }
int maxThreadCount() { return 1; }
int threadCount() { return 1; }
bool searchUnderWay() { return searching; }

int searchRoot(const Position& root, Ordering& ordering, SearchLimits& limits, SearchHost* host) {
    SearchThread& t = mainThread();
    static_cast<Position&>(t) = root;
    static_cast<Ordering&>(t) = ordering;
    searching = true;
    xAge++;
    const int elapsed = think(t, checkersOf(t, t.onmove), limits, host, limits.nodes);
    searching = false;
    ordering = static_cast<const Ordering&>(t);
    return elapsed;
}

NodeCounts searchCounts() {
    const SearchThread& t = mainThread();
    return {t.nodes, t.qnodes, t.evals};
}

#endif

}  // namespace kelvaris
