// The bench signature: the node counts of the benchmark positions at their
// fixed depths. They change with any change to move generation, ordering,
// evaluation, search or the keys, and must be the same on every platform we
// build for. A deliberate change of the search updates the counts here and
// the signature in the README.
#include <gtest/gtest.h>

#include <cstdint>

#include "bench/bench_positions.h"
#include "support/engine_setup.h"

// Slow builds (sanitizers, no optimisation, emulators) search every position
// three plies shallower; the counts for that depth are kept as well.
#ifndef KELVARIS_BENCH_CUT
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
#define KELVARIS_BENCH_CUT 3
#else
#define KELVARIS_BENCH_CUT 0
#endif
#endif

namespace {

// Per position, in the order of kPositions: at full depth, and three plies less.
const uint64_t kFullDepth[] = {2574195, 1226132, 1434847, 609751, 83084, 3766755, 255233, 1447379, 113907};
const uint64_t kCutThree[] = {107954, 92737, 135750, 49669, 18598, 107459, 25638, 171843, 69446};
// What "bench" prints as "Bench: N nodes".
constexpr uint64_t kSignature = 11511283;
constexpr uint64_t kSignatureCutThree = 779094;

static_assert(sizeof(kFullDepth) / sizeof(kFullDepth[0]) == kelvaris_bench::kPositionCount, "one count per position");
static_assert(sizeof(kCutThree) / sizeof(kCutThree[0]) == kelvaris_bench::kPositionCount, "one count per position");

}  // namespace

TEST(BenchSignature, NodeCountsMatch) {
    static_assert(KELVARIS_BENCH_CUT == 0 || KELVARIS_BENCH_CUT == 3, "counts are kept for these depths only");
    initEngineTables();
    const uint64_t* expected = KELVARIS_BENCH_CUT == 0 ? kFullDepth : kCutThree;
    uint64_t total = 0;
    for (int i = 0; i < kelvaris_bench::kPositionCount; i++) {
        const auto& p = kelvaris_bench::kPositions[i];
        const auto r = kelvaris_bench::searchPosition(pos, p.fen, kelvaris_bench::benchDepth(p, KELVARIS_BENCH_CUT));
        ASSERT_FALSE(r.badFen) << p.name;
        EXPECT_FALSE(r.aborted) << p.name;
        EXPECT_EQ(r.nodes, expected[i]) << p.name;
        total += r.nodes;
    }
    EXPECT_EQ(total, KELVARIS_BENCH_CUT == 0 ? kSignature : kSignatureCutThree);
}

TEST(BenchSignature, CountsDoNotDependOnWhatRanBefore) {
    // The same position twice, with another searched in between: the slate is
    // cleaned each time, so the counts agree.
    initEngineTables();
    const auto& a = kelvaris_bench::kPositions[1];
    const auto& b = kelvaris_bench::kPositions[6];
    const int cut = KELVARIS_BENCH_CUT + 2;
    const auto first = kelvaris_bench::searchPosition(pos, a.fen, kelvaris_bench::benchDepth(a, cut));
    kelvaris_bench::searchPosition(pos, b.fen, kelvaris_bench::benchDepth(b, cut));
    const auto again = kelvaris_bench::searchPosition(pos, a.fen, kelvaris_bench::benchDepth(a, cut));
    EXPECT_GT(first.nodes, 0u);
    EXPECT_EQ(first.nodes, again.nodes);
    EXPECT_EQ(first.value, again.value);
}
