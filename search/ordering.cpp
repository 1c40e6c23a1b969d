/*
 * Moves killers down a slot, the last keeping its value; clears history.
 */
#include "search/ordering.h"

#include <cstring>

namespace kelvaris {

void ageOrdering(Ordering& o) {
    for (int i = 1; i < KILLER_SLOTS; i++) o.killer[i - 1] = o.killer[i];
    std::memset(o.history, 0, sizeof(o.history));
}

}  // namespace kelvaris
