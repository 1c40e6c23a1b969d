#include "search/ordering.h"

#include <cstring>

namespace kelvaris {

Move killer[128];
int32_t history[4096];

void ageOrdering() {
    for (int i = 1; i < 128; i++) killer[i - 1] = killer[i];
    std::memset(history, 0, sizeof(history));
}

}  // namespace kelvaris
