// The clock and the input poll, per platform.
#pragma once
#include <cstdint>

namespace kelvaris {

// Milliseconds since the Unix epoch.
uint64_t getTime();
// Non-zero when a line (or the end of input) is waiting on standard input.
int bioskey();

}  // namespace kelvaris
