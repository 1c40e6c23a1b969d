#include "search/tt.h"

#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kelvaris {

u64 hashDB[1 << DB_BITS];
u64 hashDP[1 << DP_BITS];

static_assert(sizeof(hashDB) == 16u << 20, "16 MiB bound table");
static_assert(sizeof(hashDP) == 32u << 20, "32 MiB move table");

// Each probe lands on a random page of 48 MiB: with 4 KiB pages nearly every
// probe also misses the TLB. On Linux the tables are offered to the kernel
// for huge pages (only a hint: without them everything works the same).
static void adviseHugePages(void* table, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const uintptr_t page = 4096, start = reinterpret_cast<uintptr_t>(table);
    const uintptr_t first = (start + page - 1) & ~(page - 1), end = (start + bytes) & ~(page - 1);
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)table;
    (void)bytes;
#endif
}

void clearTables() {
    adviseHugePages(hashDB, sizeof(hashDB));
    adviseHugePages(hashDP, sizeof(hashDP));
    std::memset(hashDB, 0, sizeof(hashDB));
    std::memset(hashDP, 0, sizeof(hashDP));
}

}  // namespace kelvaris
