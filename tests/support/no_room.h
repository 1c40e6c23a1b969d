// A process whose address space has no room left for a new thread, for
// the tests of what the engine does when the system refuses one.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KELVARIS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KELVARIS_SANITIZED 1
#endif
#endif

#if defined(__linux__) && !defined(KELVARIS_SANITIZED)
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#define KELVARIS_NO_ROOM 1
// While it lives, the process's address space is what it uses now and two
// megabytes more: the system refuses the stack of any new thread. (The
// sanitizers reserve address space of their own, so their builds skip this.)
struct NoRoomForThreads {
    rlimit old{};
    bool inForce = false;
    NoRoomForThreads() {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        if (pages <= 0 || getrlimit(RLIMIT_AS, &old) != 0) return;
        rlimit tight = old;
        tight.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (2 << 20);
        if (setrlimit(RLIMIT_AS, &tight) != 0) return;
        // An emulator may take the limit without applying it.
        void* big = std::malloc(64 << 20);
        inForce = big == nullptr;
        std::free(big);
    }
    ~NoRoomForThreads() { setrlimit(RLIMIT_AS, &old); }
};
#endif

