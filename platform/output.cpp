/*
 * Fully buffers stdout in static memory that stays valid until exit.
 */
#include "platform/output.h"

#include <cstdio>

namespace kelvaris {

static char buffer[1 << 16];

void startOutput() { std::setvbuf(stdout, buffer, _IOFBF, sizeof(buffer)); }

void flushOutput() { std::fflush(stdout); }

}  // namespace kelvaris
