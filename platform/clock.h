// The wall clock, per platform.
#pragma once
#include <cstdint>

namespace kelvaris {

// Milliseconds since the Unix epoch.
uint64_t getTime();

}  // namespace kelvaris
