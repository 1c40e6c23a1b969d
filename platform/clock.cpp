/*
 * Reads the system clock through the platform's own call, widening seconds to 64 bits before
 * multiplying so that the product cannot overflow 32 bits.
 */
#include "platform/clock.h"

#if defined(_WIN32)
#include <sys/timeb.h>

namespace kelvaris {

uint64_t getTime() {
    struct _timeb tb;
    _ftime(&tb);
    return static_cast<uint64_t>(tb.time) * 1000 + tb.millitm;
}

}  // namespace kelvaris
#else
#include <sys/time.h>

namespace kelvaris {

uint64_t getTime() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<uint64_t>(tv.tv_sec) * 1000 + static_cast<uint64_t>(tv.tv_usec) / 1000;
}

}  // namespace kelvaris
#endif
