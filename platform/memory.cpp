#include "platform/memory.h"

#include <cstdlib>

#if defined(_WIN32)
#include <malloc.h>
#include <windows.h>
#else
#include <unistd.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#endif

namespace kelvaris {

#if !defined(__EMSCRIPTEN__)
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

static int blocksInUse;

int largeBlocksInUse() { return blocksInUse; }

void* allocateLarge(size_t bytes) {
    if (bytes == 0) return nullptr;
    // The system may promise more than it has and fail only when the
    // pages are touched; a block beyond the machine's memory is refused here.
    const uint64_t physical = physicalMemory();
    if (physical && bytes > physical) return nullptr;
    void* block = nullptr;
#if defined(_WIN32)
    block = _aligned_malloc(bytes, HUGE_PAGE);
#elif defined(__EMSCRIPTEN__)
    block = std::malloc(bytes);
#else
    if (posix_memalign(&block, HUGE_PAGE, bytes) != 0) block = nullptr;
#endif
    if (!block) return nullptr;
    blocksInUse++;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(block, bytes, MADV_HUGEPAGE);  // only a hint
#endif
    return block;
}

void freeLarge(void* block) {
    if (!block) return;
    blocksInUse--;
#if defined(_WIN32)
    _aligned_free(block);
#else
    std::free(block);
#endif
}

}  // namespace kelvaris
