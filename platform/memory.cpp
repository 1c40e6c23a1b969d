#include "platform/memory.h"

#include <cstdint>
#include <cstdlib>

#include "platform/cores.h"

#if !defined(__EMSCRIPTEN__)
#include <atomic>
#include <system_error>
#include <thread>
#endif

#if defined(_WIN32)
#include <windows.h>
#elif !defined(__EMSCRIPTEN__)
#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kelvaris {

#if !defined(__EMSCRIPTEN__)
// Backing a large block's pages ahead of its use: the zeroing the system
// does as a page is first written is done by helper threads, a step at a
// time, until the block is done, freed or cleared.
constexpr size_t BACKED_FROM = size_t{64} << 20;
constexpr size_t BACKING_STEP = size_t{32} << 20;
constexpr unsigned MAX_BACKERS = 8;
constexpr size_t PAGE = 4096;

struct Backing {
    std::thread workers[MAX_BACKERS];
    unsigned count = 0;
    std::atomic<bool> go{false};  // all of them have been started
    std::atomic<bool> stop{false};
    std::atomic<size_t> next{0};  // the next step to take
    char* block = nullptr;
    size_t bytes = 0;
};

// Never destroyed: its threads may still run while the process ends.
static Backing& backing() {
    static Backing* b = new Backing;
    return *b;
}

// Has pages [from, to) of the block backed, changing nothing of them.
static void backPages(char* from, char* to) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    if (madvise(from, static_cast<size_t>(to - from), MADV_POPULATE_WRITE) == 0) return;
#endif
    // Writing nothing new, as the tables' own entries are written: an
    // atomic word per page.
    for (char* p = from; p < to; p += PAGE)
        reinterpret_cast<std::atomic<uint64_t>*>(p)->fetch_or(0, std::memory_order_relaxed);
}

static void backSteps(Backing* b) {
    // Starting a thread waits for the system while pages are being backed.
    while (!b->go.load(std::memory_order_acquire) && !b->stop.load(std::memory_order_relaxed))
        std::this_thread::yield();
    for (;;) {
        const size_t from = b->next.fetch_add(1, std::memory_order_relaxed) * BACKING_STEP;
        if (from >= b->bytes || b->stop.load(std::memory_order_relaxed)) return;
        const size_t to = b->bytes - from < BACKING_STEP ? b->bytes : from + BACKING_STEP;
        backPages(b->block + from, b->block + to);
    }
}

// Stops the helpers; waits for them, or lets them go (the end of the
// process stops them where they are).
static void stopBacking(bool wait = true) {
    Backing& b = backing();
    b.stop.store(true, std::memory_order_relaxed);
    for (unsigned i = 0; i < b.count; i++) {
        if (wait)
            b.workers[i].join();
        else
            b.workers[i].detach();
    }
    b.count = 0;
    b.block = nullptr;
}

static void startBacking(void* block, size_t bytes) {
    stopBacking();
    if (bytes < BACKED_FROM) return;
    Backing& b = backing();
    b.block = static_cast<char*>(block);
    b.bytes = bytes;
    b.next.store(0, std::memory_order_relaxed);
    b.stop.store(false, std::memory_order_relaxed);
    b.go.store(false, std::memory_order_relaxed);
    // Half the cores the process may use: the search may start beside them.
    unsigned n = static_cast<unsigned>(usableCores()) / 2;
    n = n < 1 ? 1 : (n > MAX_BACKERS ? MAX_BACKERS : n);
    for (b.count = 0; b.count < n; b.count++) {
        try {
            b.workers[b.count] = std::thread(backSteps, &b);
        } catch (const std::system_error&) {
            break;  // refused a thread: the others do its share
        }
    }
    b.go.store(true, std::memory_order_release);
}

static void stopBackingOf(void* block) {
    if (backing().block == block) stopBacking();
}
void backLarge(void* block, size_t bytes) { startBacking(block, bytes); }

// Not waited for: what they have backed the end of the process hands back
// with the rest.
void endBacking() { stopBacking(false); }
#else
static void stopBackingOf(void*) {}
void backLarge(void*, size_t) {}
void endBacking() {}
#endif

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

static int blocksInUse;

int largeBlocksInUse() { return blocksInUse; }

void* allocateLarge(size_t bytes) {
    if (bytes == 0) return nullptr;
    // The system may promise more than it has and fail only when the
    // pages are touched; a block beyond the machine's memory is refused here.
    const uint64_t physical = physicalMemory();
    if (physical && bytes > physical) return nullptr;
#if defined(_WIN32)
    // Committed pages read as zeros and are backed when touched.
    void* block = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (block) blocksInUse++;
    return block;
#elif defined(__EMSCRIPTEN__)
    void* block = std::calloc(bytes, 1);
    if (block) blocksInUse++;
    return block;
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
    blocksInUse++;
#if defined(MADV_HUGEPAGE)
    madvise(block, bytes, MADV_HUGEPAGE);  // only a hint
#endif
    return block;
#endif
}

void freeLarge(void* block, size_t bytes) {
    if (!block) return;
    blocksInUse--;
    stopBackingOf(block);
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

bool zeroLarge(void* block, size_t bytes, bool (*stop)()) {
#if defined(__linux__)
    // Private anonymous pages given back read as zeros when next touched;
    // then they are backed again. Handing back gigabytes takes the system
    // a while: it goes in steps, and stop may end it.
    constexpr size_t ZERO_STEP = size_t{256} << 20;
    stopBackingOf(block);
    char* const first = static_cast<char*>(block);
    for (size_t at = 0; at < bytes; at += ZERO_STEP) {
        if (madvise(first + at, bytes - at < ZERO_STEP ? bytes - at : ZERO_STEP, MADV_DONTNEED) != 0) return false;
        if (at + ZERO_STEP < bytes && stop && stop()) return true;
    }
    startBacking(block, bytes);
    return true;
#else
    (void)block;
    (void)bytes;
    (void)stop;
    return false;
#endif
}

}  // namespace kelvaris
