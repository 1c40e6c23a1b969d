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

// The counts of one search profile, per position in the order of kPositions:
// at full depth and three plies less, and what "bench" prints as "Bench: N nodes".
struct Signature {
    SearchProfile profile;
    const char* name;
    uint64_t fullDepth[kelvaris_bench::kPositionCount];
    uint64_t cutThree[kelvaris_bench::kPositionCount];
    uint64_t total, totalCutThree;
};

const Signature kSignatures[] = {
    {SearchProfile::Classic, "classic",
     {2574195, 1226132, 1434847, 609751, 83084, 3766755, 255233, 1447379, 113907},
     {107954, 92737, 135750, 49669, 18598, 107459, 25638, 171843, 69446},
     11511283, 779094},
    {SearchProfile::Extended, "extended",
     {19746, 71417, 34647, 37103, 9989, 25182, 13351, 107348, 98379},
     {4046, 2556, 3824, 2523, 1842, 3334, 2628, 22902, 57115},
     417162, 100770},
};

class BenchSignature : public testing::TestWithParam<Signature> {};

}  // namespace

TEST_P(BenchSignature, NodeCountsMatch) {
    static_assert(KELVARIS_BENCH_CUT == 0 || KELVARIS_BENCH_CUT == 3, "counts are kept for these depths only");
    initEngineTables();
    const Signature& sig = GetParam();
    const uint64_t* expected = KELVARIS_BENCH_CUT == 0 ? sig.fullDepth : sig.cutThree;
    uint64_t total = 0;
    for (int i = 0; i < kelvaris_bench::kPositionCount; i++) {
        const auto& p = kelvaris_bench::kPositions[i];
        const auto r = kelvaris_bench::searchPosition(pos, p.fen, kelvaris_bench::benchDepth(p, KELVARIS_BENCH_CUT),
                                                    sig.profile);
        ASSERT_FALSE(r.badFen) << p.name;
        EXPECT_FALSE(r.aborted) << p.name;
        EXPECT_EQ(r.nodes, expected[i]) << p.name;
        total += r.nodes;
    }
    EXPECT_EQ(total, KELVARIS_BENCH_CUT == 0 ? sig.total : sig.totalCutThree);
}

TEST_P(BenchSignature, CountsDoNotDependOnWhatRanBefore) {
    // The same position twice, with another searched in between: the slate is
    // cleaned each time, so the counts agree.
    initEngineTables();
    const SearchProfile profile = GetParam().profile;
    const auto& a = kelvaris_bench::kPositions[1];
    const auto& b = kelvaris_bench::kPositions[6];
    const int cut = KELVARIS_BENCH_CUT + 2;
    const auto first = kelvaris_bench::searchPosition(pos, a.fen, kelvaris_bench::benchDepth(a, cut), profile);
    kelvaris_bench::searchPosition(pos, b.fen, kelvaris_bench::benchDepth(b, cut), profile);
    const auto again = kelvaris_bench::searchPosition(pos, a.fen, kelvaris_bench::benchDepth(a, cut), profile);
    EXPECT_GT(first.nodes, 0u);
    EXPECT_EQ(first.nodes, again.nodes);
    EXPECT_EQ(first.value, again.value);
}

INSTANTIATE_TEST_SUITE_P(Profiles, BenchSignature, testing::ValuesIn(kSignatures),
                         [](const testing::TestParamInfo<Signature>& i) { return std::string(i.param.name); });
