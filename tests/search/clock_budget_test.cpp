// Budgets for millisecond clocks: the overhead comes off first, the soft
// limit never passes the hard one, and no clock gives a budget below 1 ms
// of hard limit, however little is left. Clock values past 2^40 ms all mean
// "very long": any int64_t gives a finite budget, computed without overflow.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "search/limits.h"

namespace {

// The longest clock value the budgets tell apart from a longer one (ms).
constexpr int64_t kLongest = int64_t{1} << 40;
constexpr int64_t kMost = INT64_MAX, kLeast = INT64_MIN;

struct ClockCase {
    const char* name;
    int64_t time, inc;
    int64_t movesToGo;
    int64_t overhead;
    uint64_t soft, hard;
};

// What gtest shows of a case: its inputs, not its bytes.
void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.name << " (time " << c.time << ", inc " << c.inc << ", movestogo " << c.movesToGo << ", overhead "
        << c.overhead << ")";
}

class ClockBudget : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockBudget, SoftAndHardLimits) {
    const auto& c = GetParam();
    kelvaris::SearchLimits limits;
    kelvaris::setClockBudget(limits, c.time, c.inc, c.movesToGo, c.overhead);
    EXPECT_EQ(limits.searchtime, c.soft);
    EXPECT_EQ(limits.maxtime, c.hard);
    EXPECT_LE(limits.searchtime, limits.maxtime);
}

const ClockCase kClockCases[] = {
    // 59950 ms after the overhead: a 32nd of it, at most a fifth.
    {"sudden_death", 60000, 0, 0, 50, 59950 / 32, 11990},
    // The increment counts in full, to the millisecond; the hard limit is 30 %.
    {"bullet_increment", 1000, 10, 0, 50, 950 / 32 + 10, 285},
    {"moves_to_go", 10000, 0, 39, 50, 9950 / 40, 1990},
    // One move to the control: half the time, cut to the hard limit.
    {"last_move_of_control", 10000, 0, 1, 50, 1990, 1990},
    {"below_the_overhead", 30, 10, 0, 50, 1, 1},
    {"flag_down", -100, 0, 0, 50, 0, 1},
    {"no_overhead", 3200, 0, 0, 0, 100, 640},

    // The largest clocks count as 2^40 ms.
    {"clock_at_the_cap", kLongest, 0, 0, 0, kLongest / 32, 2 * kLongest / 10},
    {"clock_past_the_cap", kLongest + 1, 0, 0, 0, kLongest / 32, 2 * kLongest / 10},
    {"most_time", kMost, 0, 0, 50, (kLongest - 50) / 32, 2 * (kLongest - 50) / 10},
    {"most_time_with_moves_to_go", kMost, 0, 39, 50, (kLongest - 50) / 40, 2 * (kLongest - 50) / 10},
    {"most_time_with_increment", kMost, 5000, 0, 50, (kLongest - 50) / 32 + 5000, 3 * (kLongest - 50) / 10},
    // An increment beyond the clock is cut to the hard limit, a share of the clock.
    {"most_increment", 60000, kMost, 0, 50, 17985, 17985},
    {"most_time_and_increment", kMost, kMost, 0, 0, 3 * kLongest / 10, 3 * kLongest / 10},
    {"everything_at_its_most", kMost, kMost, kMost, 0, 3 * kLongest / 10, 3 * kLongest / 10},
    // So many moves to go that less than a millisecond is each one's share.
    {"most_moves_to_go", 60000, 0, kMost, 50, 0, 11990},
    {"most_moves_to_go_and_time", kMost, 0, kMost, 0, 0, 2 * kLongest / 10},
    // Negative values count as none: no time, no increment, no overhead,
    // the rest of the game to go.
    {"least_time", kLeast, 0, 0, 50, 0, 1},
    {"negative_increment", 60000, -1000, 0, 50, 59950 / 32, 11990},
    {"least_increment", 60000, kLeast, 0, 50, 59950 / 32, 11990},
    {"negative_moves_to_go", 60000, 0, -5, 50, 59950 / 32, 11990},
    {"least_moves_to_go", 60000, 0, kLeast, 50, 59950 / 32, 11990},
    {"negative_overhead", 3200, 0, 0, -100, 100, 640},
    {"least_overhead", 3200, 0, 0, kLeast, 100, 640},
    // An overhead beyond any clock leaves the least budget.
    {"most_overhead", 60000, 0, 0, kMost, 0, 1},
    {"most_time_and_overhead", kMost, kMost, kMost, kMost, 1, 1},
};
INSTANTIATE_TEST_SUITE_P(Cases, ClockBudget, ::testing::ValuesIn(kClockCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(MoveTimeBudget, IsTheTimeLessTheOverheadAndAtLeastOneMillisecond) {
    kelvaris::SearchLimits limits;
    kelvaris::setMoveTimeBudget(limits, 1000, 50);
    EXPECT_EQ(limits.searchtime, 950u);
    EXPECT_EQ(limits.maxtime, 950u);
    kelvaris::setMoveTimeBudget(limits, 20, 50);
    EXPECT_EQ(limits.searchtime, 1u);
    EXPECT_EQ(limits.maxtime, 1u);
}

TEST(MoveTimeBudget, ExtremeValuesGiveFiniteBudgetsWithoutOverflow) {
    const struct {
        const char* what;
        int64_t moveTime, overhead;
        uint64_t budget;
    } cases[] = {
        {"longest time", kMost, 50, kLongest - 50},
        {"longest time, no overhead", kMost, 0, kLongest},
        {"time at the cap", kLongest, 0, kLongest},
        {"time past the cap", kLongest + 1, 0, kLongest},
        {"least time", kLeast, 0, 1},
        {"negative time", -1000, 50, 1},
        {"longest overhead", 1000, kMost, 1},
        {"longest both", kMost, kMost, 1},
        {"negative overhead", 1000, -50, 1000},
        {"least overhead", 1000, kLeast, 1000},
    };
    for (const auto& c : cases) {
        kelvaris::SearchLimits limits;
        kelvaris::setMoveTimeBudget(limits, c.moveTime, c.overhead);
        EXPECT_EQ(limits.searchtime, c.budget) << c.what;
        EXPECT_EQ(limits.maxtime, c.budget) << c.what;
    }
}

}  // namespace
