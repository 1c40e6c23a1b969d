// Search benchmark: a fixed set of positions, each searched to a fixed depth
// from a clean slate. The total node count is the engine's signature: any
// change to move generation, ordering, evaluation or search shows up in it.
//
//   bench            the full depths
//   bench -N         every depth N plies shallower (quick runs, emulators)
//   bench extended   the extended search, with its own signature (-N may follow)
#include <cstdio>
#include <cstdlib>

#include "bench/bench_positions.h"
#include "search/startup.h"

using namespace kelvaris;

int main(int argc, char** argv) {
    int cut = 0;
    SearchProfile profile = SearchProfile::Classic;
    for (int i = 1; i < argc; i++) {
        if (argv[i][0] == '-')
            cut = std::atoi(argv[i] + 1);
        else if (!readProfile(argv[i], &profile)) {
            std::fprintf(stderr, "usage: bench [classic|extended] [-N]\n");
            return 2;
        }
    }

    // The start-up tables, as main() builds them (the book is not read).
    _init_engine();

    static SearchThread thread;
    uint64_t total = 0, totalMs = 0;
    int failures = 0;
    for (const auto& p : kelvaris_bench::kPositions) {
        const int depth = kelvaris_bench::benchDepth(p, cut);
        const auto r = kelvaris_bench::searchPosition(thread, p.fen, depth, profile);
        if (r.badFen || r.aborted) {
            std::printf("%-14s %s\n", p.name, r.badFen ? "position refused" : "search was stopped");
            failures++;
            continue;
        }
        std::printf("%-14s depth %2d  score %6d  nodes %12llu  time %7llu ms  knps %6llu\n", p.name, r.depth, r.value,
                    static_cast<unsigned long long>(r.nodes), static_cast<unsigned long long>(r.ms),
                    static_cast<unsigned long long>(r.nodes / (r.ms + 1)));
        total += r.nodes;
        totalMs += r.ms;
    }
    std::printf("Bench: %llu nodes\n", static_cast<unsigned long long>(total));
    std::printf("Time: %llu ms  Nodes/second: %llu\n", static_cast<unsigned long long>(totalMs),
                static_cast<unsigned long long>(total * 1000 / (totalMs ? totalMs : 1)));
    return failures ? 1 : 0;
}
