#include "search/tt.h"

#include <cstring>

namespace kelvaris {

u64 hashDB[1 << DB_BITS];
u64 hashDP[1 << DP_BITS];

static_assert(sizeof(hashDB) == 16u << 20, "16 MiB bound table");
static_assert(sizeof(hashDP) == 32u << 20, "32 MiB move table");

void clearTables() {
    std::memset(hashDB, 0, sizeof(hashDB));
    std::memset(hashDP, 0, sizeof(hashDP));
}

}  // namespace kelvaris
