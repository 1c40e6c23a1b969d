#include "search/pool.h"

#include "board/queries.h"

namespace kelvaris {

SearchThread& mainThread() {
    static SearchThread main;
    return main;
}

int searchRoot(const Position& root, Ordering& ordering, SearchLimits& limits, SearchHost* host) {
    SearchThread& t = mainThread();
    static_cast<Position&>(t) = root;
    static_cast<Ordering&>(t) = ordering;
    const int elapsed = think(t, checkersOf(t, t.onmove), limits, host);
    ordering = static_cast<const Ordering&>(t);
    return elapsed;
}

}  // namespace kelvaris
