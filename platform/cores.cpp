/*
 * Counts usable cores in steps: n stays 0 when the affinity query fails or is not compiled in,
 * which leads on to the hardware count.
 */
#include "platform/cores.h"

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif
#if !defined(__EMSCRIPTEN__)
#include <thread>
#endif

namespace kelvaris {

int usableCores() {
    int n = 0;
#if defined(_WIN32)
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        for (; process; process &= process - 1) n++;
#elif defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) n = CPU_COUNT(&set);
#endif
#if !defined(__EMSCRIPTEN__)
    // This may itself return 0 when the count is unknown, hence the final floor.
    if (n < 1) n = static_cast<int>(std::thread::hardware_concurrency());
#endif
    return n < 1 ? 1 : n;
}

}  // namespace kelvaris
