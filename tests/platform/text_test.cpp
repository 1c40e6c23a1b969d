// Numbers in command lines: any number of digits saturates at the ends of
// the 64-bit range, and the two ends themselves read as they are.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/text.h"

using namespace kelvaris;

TEST(Text, NumbersSaturateAtTheEndsOfTheRange) {
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {
        {"0", 0},
        {"-0", 0},
        {"+17", 17},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", INT64_MAX},  // 2^63: one past the top, not its negative
        {"99999999999999999999", INT64_MAX},
        {"-9223372036854775807", -INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"-9223372036854775809", INT64_MIN},
        {"-99999999999999999999", INT64_MIN},
    };
    for (const auto& c : cases) {
        int64_t v = 12345;
        EXPECT_TRUE(readInt64(c.text, &v)) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    for (const char* bad : {"", "-", "12a", "1 2", " 5", "x"}) {
        int64_t v = 12345;
        EXPECT_FALSE(readInt64(bad, &v)) << "\"" << bad << "\"";
        EXPECT_EQ(v, 12345) << "\"" << bad << "\"";
    }
}
