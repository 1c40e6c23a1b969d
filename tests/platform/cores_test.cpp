// The cores the process may run on: its affinity, not the machine's count.
#include <gtest/gtest.h>

#include "platform/cores.h"

#if defined(__linux__)
#include <sched.h>
#endif

using namespace kelvaris;

TEST(Cores, TheProcessesAffinityCounts) {
#if defined(__linux__)
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    EXPECT_EQ(usableCores(), CPU_COUNT(&all));
    // Down to the first core allowed, then back.
    int first = 0;
    while (!CPU_ISSET(first, &all)) first++;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const int cores = usableCores();
    sched_setaffinity(0, sizeof(all), &all);
    EXPECT_EQ(cores, 1);
#else
    EXPECT_GE(usableCores(), 1);
#endif
}
