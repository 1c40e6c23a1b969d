#include "search/iterate.h"

#include "platform/clock.h"
#include "search/search.h"

namespace kelvaris {

void newSearch(SearchThread& t) {
    t.value[0] = 0;
    t.iter = 0;
    t.sabort.store(0, std::memory_order_relaxed);
    t.evals = 0;
    t.nodes = 0;
    t.qnodes = 0;
    publishCounts(t);
}

int think(SearchThread& t, u64 ch, SearchLimits& limits, SearchHost* host) {
    t.limits = &limits;
    t.host = host;
    t.nodeLimit = limits.nodes ? limits.nodes : ~0ULL;
    const int depthLimit = clampDepth(limits.depth);
    int elapsed = 0;
    for (t.iter = 1; t.iter <= depthLimit; t.iter++) {
        t.noabort = 0;
        t.value[t.iter] = search(t, ch, t.onmove, t.iter, 0, -INF, INF, 1, 0);
        elapsed = static_cast<int>(getTime() - limits.starttime);
        // Stopped before its first root move was done: nothing to show.
        if (aborted(t) && t.pvlength[0] == 0) {
            t.iter--;
            break;
        }
        if (t.pvlength[0] > 0 && host && host->iterationReport(t, elapsed)) break;
        const int v = t.value[t.iter];
        if (limits.mate > 0 && !aborted(t) && v >= INF - (2 * limits.mate - 1)) break;
        if (!limits.nostop) {
            if (t.iter >= INF - v) break;  // a mate within the searched depth
            if (static_cast<uint64_t>(elapsed) > limits.searchtime / 2) break;
        }
        if (aborted(t)) break;
    }
    t.host = nullptr;
    t.limits = nullptr;
    return elapsed;
}

}  // namespace kelvaris
