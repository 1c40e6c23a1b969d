#include "platform/memory.h"

#include <cstdint>
#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#elif !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kelvaris {

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
// Each probe lands on a random page of the tables: with 4 KiB pages nearly
// every probe also misses the TLB. 2 MiB alignment lets the kernel back the
// block with huge pages.
constexpr size_t HUGE_PAGE = size_t{2} << 20;
#endif

uint64_t physicalMemory() {
#if defined(_WIN32)
    MEMORYSTATUSEX status;
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) ? static_cast<uint64_t>(status.ullTotalPhys) : 0;
#elif defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
#else
    return 0;
#endif
}

void* allocateLarge(size_t bytes) {
    if (bytes == 0) return nullptr;
    // The system may promise more than it has and fail only when the
    // pages are touched; a block beyond the machine's memory is refused here.
    const uint64_t physical = physicalMemory();
    if (physical && bytes > physical) return nullptr;
#if defined(_WIN32)
    // Committed pages read as zeros and are backed when touched.
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#elif defined(__EMSCRIPTEN__)
    return std::calloc(bytes, 1);
#else
    // Anonymous pages read as zeros until written. Mapped with room to
    // spare, then trimmed to an aligned block.
    if (bytes > SIZE_MAX - HUGE_PAGE) return nullptr;
    const size_t mapped = bytes + HUGE_PAGE;
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (start + HUGE_PAGE - 1) & ~static_cast<uintptr_t>(HUGE_PAGE - 1);
    const size_t head = aligned - start, tail = mapped - head - bytes;
    if (head) munmap(p, head);
    if (tail) munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    void* block = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
    madvise(block, bytes, MADV_HUGEPAGE);  // only a hint
#endif
    return block;
#endif
}

void freeLarge(void* block, size_t bytes) {
    if (!block) return;
#if defined(_WIN32)
    (void)bytes;
    VirtualFree(block, 0, MEM_RELEASE);
#elif defined(__EMSCRIPTEN__)
    (void)bytes;
    std::free(block);
#else
    munmap(block, bytes);
#endif
}

bool zeroLarge(void* block, size_t bytes) {
#if defined(__linux__)
    // Private anonymous pages given back read as zeros when next touched.
    return madvise(block, bytes, MADV_DONTNEED) == 0;
#else
    (void)block;
    (void)bytes;
    return false;
#endif
}

}  // namespace kelvaris
