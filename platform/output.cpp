/*
 * Fully buffers stdout and flushes it on request.
 */
#include "platform/output.h"

#include <cstdio>

#include "platform/debug_log.h"

namespace kelvaris {

// Static storage, since stdout uses it until exit.
static char buffer[1 << 16];

void startOutput() { std::setvbuf(stdout, buffer, _IOFBF, sizeof(buffer)); }

void flushOutput() {
    std::fflush(stdout);
    outputLogged();
}

}  // namespace kelvaris
