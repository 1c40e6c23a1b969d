#include "platform/clock.h"

#if defined(_WIN32)
#include <windows.h>
#elif defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <time.h>
#endif

namespace kelvaris {

#if defined(_WIN32)

uint64_t getTime() {
    // The performance counter runs at a fixed rate from the system's start.
    LARGE_INTEGER count, rate;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&rate);
    const uint64_t c = static_cast<uint64_t>(count.QuadPart), f = static_cast<uint64_t>(rate.QuadPart);
    return c / f * 1000 + c % f * 1000 / f;
}

#elif defined(__EMSCRIPTEN__)

// performance.now(): milliseconds since the worker started.
uint64_t getTime() { return static_cast<uint64_t>(emscripten_get_now()); }

#else

uint64_t getTime() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

#endif

}  // namespace kelvaris
