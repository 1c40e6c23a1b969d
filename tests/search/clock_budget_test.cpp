// Budgets for millisecond clocks: the overhead comes off first, the soft
// limit never passes the hard one, and no clock gives a budget below 1 ms
// of hard limit, however little is left.
#include <gtest/gtest.h>

#include "search/iterate.h"

namespace {

struct ClockCase {
    const char* name;
    int64_t time, inc;
    int movesToGo;
    int64_t overhead;
    uint64_t soft, hard;
};

class ClockBudget : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockBudget, SoftAndHardLimits) {
    const auto& c = GetParam();
    kelvaris::setClockBudget(c.time, c.inc, c.movesToGo, c.overhead);
    EXPECT_EQ(kelvaris::searchtime, c.soft);
    EXPECT_EQ(kelvaris::maxtime, c.hard);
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
};
INSTANTIATE_TEST_SUITE_P(Cases, ClockBudget, ::testing::ValuesIn(kClockCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(MoveTimeBudget, IsTheTimeLessTheOverheadAndAtLeastOneMillisecond) {
    kelvaris::setMoveTimeBudget(1000, 50);
    EXPECT_EQ(kelvaris::searchtime, 950u);
    EXPECT_EQ(kelvaris::maxtime, 950u);
    kelvaris::setMoveTimeBudget(20, 50);
    EXPECT_EQ(kelvaris::searchtime, 1u);
    EXPECT_EQ(kelvaris::maxtime, 1u);
}

}  // namespace
