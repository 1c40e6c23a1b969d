// The engine's clock, per platform.
#pragma once
#include <cstdint>

namespace kelvaris {

// Milliseconds from a fixed point in the past, on a clock that only runs
// forward: setting the system's time (by hand or by a time service) neither
// ends a search early nor stretches it.
uint64_t getTime();

}  // namespace kelvaris
