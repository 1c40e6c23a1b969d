// The engine's clock runs forward only, from the system's monotonic origin
// (not the calendar's), so setting the time of day cannot move it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "platform/clock.h"

using namespace kelvaris;

TEST(Clock, CountsFromTheMonotonicClocksOriginAndNeverGoesBack) {
    const auto steady = [] {
        using namespace std::chrono;
        return static_cast<int64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
    const int64_t before = steady();
    const int64_t t = static_cast<int64_t>(getTime());
    const int64_t after = steady();
    // A calendar clock would stand decades away.
    EXPECT_GE(t, before - 1);
    EXPECT_LE(t, after + 1);
    uint64_t last = getTime();
    for (int i = 0; i < 100000; i++) {
        const uint64_t now = getTime();
        ASSERT_GE(now, last);
        last = now;
    }
}
