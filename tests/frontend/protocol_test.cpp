// Numbers in command lines: read as "%d" reads them, clamped where "%d"
// would overflow (which is undefined behaviour, not a wrap to rely on).
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <utility>
#include <string>

#include "frontend/protocol.h"

using namespace kelvaris;

namespace {

// Each row gives an input, whether a number is found, the value stored and the text left behind
// it. 4294967298 is 2^32 + 2, so a 32-bit wrap would give 2 where the row demands INT_MAX. "+ 5"
// is refused because a digit must follow the sign directly.
TEST(ScanInt, ReadsTheLeadingNumberAndClampsToInt) {
    const struct {
        const char* text;
        bool found;
        int value;
        // Stays null in rows without a number; the loop leaves such a row before reading it.
        const char* rest;  // what follows the number
    } cases[] = {
        {"42", true, 42, ""},
        {"  -7x", true, -7, "x"},
        {"+5 6", true, 5, " 6"},
        {"\t3\n", true, 3, "\n"},
        {"0:30 0", true, 0, ":30 0"},
        {"2147483647", true, INT_MAX, ""},
        {"2147483648", true, INT_MAX, ""},
        {"4294967298", true, INT_MAX, ""},
        {"-2147483648", true, INT_MIN, ""},
        {"-2147483649", true, INT_MIN, ""},
        {"999999999999999999999999999999 1", true, INT_MAX, " 1"},
        {"-999999999999999999999999999999", true, INT_MIN, ""},
        {"", false, 0, nullptr},
        {"abc", false, 0, nullptr},
        {"-", false, 0, nullptr},
        {"+ 5", false, 0, nullptr},
        {"x12", false, 0, nullptr},
    };
    for (const auto& c : cases) {
        // No row expects 12345, so a write on a refused input shows up.
        int v = 12345;
        const char* rest = scanInt(c.text, &v);
        EXPECT_EQ(rest != nullptr, c.found) << '"' << c.text << '"';
        if (!c.found) {
            EXPECT_EQ(v, 12345) << "a missing number must leave the value: " << c.text;
            continue;
        }
        EXPECT_EQ(v, c.value) << c.text;
        // The check on rest above does not stop the test, and building a std::string from null
        // would be undefined.
        if (rest) {
            EXPECT_EQ(std::string(rest), c.rest) << c.text;
        }
    }
}

}  // namespace

#include "frontend/loop.h"
#include "search/iterate.h"
#include "support/engine_setup.h"

namespace {

TEST(ParseLevel, ReadsMovesBaseAndAFractionalIncrement) {
    const struct {
        const char* text;
        bool ok;
        // The base keeps whole minutes only: 2:30 gives 2 and 0:30 gives 0. The increment is cut
        // to whole milliseconds, so 0.0125 s gives 12.
        int mps, baseMinutes, incMs;
    } cases[] = {
        {"40 5 0", true, 40, 5, 0},
        {"0 2:30 5", true, 0, 2, 5000},
        {"0 0:05 0.1", true, 0, 0, 100},
        {"40 0:30 0", true, 40, 0, 0},
        {"0 1 2.25", true, 0, 1, 2250},
        {"0 1 0.0125", true, 0, 1, 12},
        {"0 5 3\n", true, 0, 5, 3000},
        {"40 5", false, 0, 0, 0},
        {"40 0: 1", false, 0, 0, 0},
        {"x y z", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // No accepted row expects -1, so an output left unwritten fails its comparison.
        int mps = -1, base = -1, inc = -1;
        EXPECT_EQ(parseLevel(c.text, &mps, &base, &inc), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(mps, -1) << "a refused level changes nothing: " << c.text;
            continue;
        }
        EXPECT_EQ(mps, c.mps) << c.text;
        EXPECT_EQ(base, c.baseMinutes) << c.text;
        EXPECT_EQ(inc, c.incMs) << c.text;
    }
}

// The base only says how the control started; the budget comes from the
// clock and the increment, so a base written with seconds must not lose it.
TEST(ParseLevel, BaseWithSecondsKeepsTheIncrementInTheBudget) {
    initEngineTables();
    // Runs a level line through protV2, then computes the budget from the globals it sets. The
    // times are returned by value because the next call overwrites searchtime and maxtime.
    auto budget = [](const char* level) {
        char line[64];
        std::snprintf(line, sizeof(line), "%s\n", level);
        protV2(line);
        setTimeBudget(1000, mps, inc, st);
        return std::make_pair(searchtime, maxtime);
    };
    const auto whole = budget("level 0 2 5");
    EXPECT_EQ(budget("level 0 2:30 5"), whole);
    // The clock of 1000 counts hundredths of a second: 10000 ms / 32 = 312, plus the full 5000 ms
    // increment, makes 5312.
    EXPECT_EQ(whole.first, 10u * 1000 / 32 + 5000);
    EXPECT_GT(budget("level 0 0:05 0.1").first, budget("level 0 0:05 0").first) << "a tenth of a second counts";
}

}  // namespace
