// Numbers in command lines: read as "%d" reads them, clamped where "%d"
// would overflow (which is undefined behaviour, not a wrap to rely on).
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "frontend/protocol.h"

using namespace kelvaris;

namespace {

TEST(ScanInt, ReadsTheLeadingNumberAndClampsToInt) {
    const struct {
        const char* text;
        bool found;
        int value;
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
        int v = 12345;
        const char* rest = scanInt(c.text, &v);
        EXPECT_EQ(rest != nullptr, c.found) << '"' << c.text << '"';
        if (!c.found) {
            EXPECT_EQ(v, 12345) << "a missing number must leave the value: " << c.text;
            continue;
        }
        EXPECT_EQ(v, c.value) << c.text;
        if (rest) {
            EXPECT_EQ(std::string(rest), c.rest) << c.text;
        }
    }
}

}  // namespace
