#include "platform/input.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/output.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <sys/select.h>
#include <unistd.h>
#endif

namespace kelvaris {

// How often the system is asked for new input while nothing is buffered. The
// browser build yields to the page's event loop at every ask, which costs
// more than a system call.
#if defined(__EMSCRIPTEN__)
constexpr uint64_t ASK_EVERY_MS = 10;
#else
constexpr uint64_t ASK_EVERY_MS = 1;
#endif

#if defined(__EMSCRIPTEN__)
extern "C" int kelvaris_web_read(char* buf, int size, int wait);
static int webRead(char* buf, int size, bool wait) { return kelvaris_web_read(buf, size, wait ? 1 : 0); }
static InputSource source = webRead;
#else
static InputSource source = nullptr;
#endif
// Sources set by hand (the fuzz targets) are asked at every poll, so that
// what a run reads does not depend on the clock.
static bool rateLimited = true;

// The bytes read and not yet taken: data[head..tail).
static char data[INPUT_LINE_SIZE];
static size_t head, tail;
static bool ended;          // the input is closed
static bool skipping;       // dropping the rest of a line that was too long
static uint64_t lastAsk;    // when the system was last asked without waiting, ms

bool readingStandardInput() { return source == nullptr; }

void setInputSource(InputSource s) {
    source = s;
    rateLimited = s == nullptr;
    head = tail = 0;
    ended = skipping = false;
    lastAsk = 0;
}

#if defined(_WIN32)
// Bytes waiting on a pipe, or 1 when a console has a key event pending
// (reading it then waits for the line); -1 when the pipe is gone.
static long windowsWaiting() {
    static int init = 0, pipe = 0;
    static HANDLE inh;
    DWORD dw;
    if (!init) {
        init = 1;
        inh = GetStdHandle(STD_INPUT_HANDLE);
        pipe = !GetConsoleMode(inh, &dw);
        if (!pipe) {
            SetConsoleMode(inh, dw & ~(ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT));
            FlushConsoleInputBuffer(inh);
        }
    }
    if (pipe) {
        if (!PeekNamedPipe(inh, nullptr, 0, nullptr, &dw, nullptr)) return -1;
        return static_cast<long>(dw);
    }
    GetNumberOfConsoleInputEvents(inh, &dw);
    return dw > 1 ? 1 : 0;
}
#endif

// Reads what has arrived into buf: how many bytes, 0 for none (only without
// wait), -1 at the end of input.
static int systemRead(char* buf, int size, bool wait) {
    if (source) return source(buf, size, wait);
#if defined(_WIN32)
    long avail = windowsWaiting();
    if (!wait && avail == 0) return 0;
    DWORD want = static_cast<DWORD>(size), got = 0;
    if (avail > 0 && avail < size) want = static_cast<DWORD>(avail);
    if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buf, want, &got, nullptr) || got == 0) return -1;
    return static_cast<int>(got);
#else
    if (!wait) {
        fd_set readfds;
        FD_ZERO(&readfds);
        FD_SET(0, &readfds);
        struct timeval tv = {0, 0};
        if (select(1, &readfds, nullptr, nullptr, &tv) <= 0) return 0;
    }
    for (;;) {
        const ssize_t n = read(0, buf, static_cast<size_t>(size));
        if (n > 0) return static_cast<int>(n);
        if (n < 0 && errno == EINTR) continue;
        return -1;
    }
#endif
}

// Takes in more bytes behind those kept; false when none came.
static bool pull(bool wait) {
    if (ended) return false;
    if (head > 0) {
        std::memmove(data, data + head, tail - head);
        tail -= head;
        head = 0;
    }
    if (tail == sizeof(data)) return false;
    const int n = systemRead(data + tail, static_cast<int>(sizeof(data) - tail), wait);
    if (n < 0) {
        ended = true;
        return false;
    }
    tail += static_cast<size_t>(n);
    return n > 0;
}

LineStatus readLine(char* buf, bool wait) {
    // What was printed answers what was read before: it goes out before
    // the engine waits for more.
    flushOutput();
    buf[0] = 0;
    for (;;) {
        const char* nl = static_cast<const char*>(std::memchr(data + head, '\n', tail - head));
        if (skipping) {
            // The rest of a line that was too long, up to its end.
            head = nl ? static_cast<size_t>(nl - data) + 1 : tail;
            if (nl || ended) {
                skipping = false;
                return LINE_TOO_LONG;
            }
        } else if (nl || (ended && tail > head)) {
            const size_t next = nl ? static_cast<size_t>(nl - data) + 1 : tail;
            size_t n = (nl ? static_cast<size_t>(nl - data) : tail) - head;
            // Lines from Windows GUIs end in CR LF.
            if (n > 0 && data[head + n - 1] == '\r') n--;
            const size_t start = head;
            head = next;
            if (n > static_cast<size_t>(INPUT_LINE_LIMIT)) return LINE_TOO_LONG;
            std::memcpy(buf, data + start, n);
            buf[n] = 0;
            logInputLine(buf);
            return LINE_OK;
        } else if (tail - head > static_cast<size_t>(INPUT_LINE_LIMIT) + 1) {
            // No line end within the limit: the line is refused whole.
            skipping = true;
            head = tail;
            continue;
        }
        if (ended) return LINE_EOF;
        if (!pull(wait) && !wait && !ended) return LINE_NONE;
    }
}

bool inputWaiting() {
    flushOutput();
    for (;;) {
        if (ended || std::memchr(data + head, '\n', tail - head)) return true;
        // A line too long to keep counts as one that has come: reading it
        // refuses it, and the lines behind it get their turn.
        if (tail - head > static_cast<size_t>(INPUT_LINE_LIMIT) + 1) return true;
        if (rateLimited) {
            const uint64_t now = getTime();
            if (now - lastAsk < ASK_EVERY_MS) return false;
            lastAsk = now;
        }
        if (!pull(false)) return ended;
    }
}

bool pushLine(LineQueue& q, const char* line) {
    const size_t n = std::strlen(line) + 1;
    if (q.head == q.tail) q.head = q.tail = 0;
    if (q.tail + n > LineQueue::SIZE && q.head > 0) {
        std::memmove(q.text, q.text + q.head, q.tail - q.head);
        q.tail -= q.head;
        q.head = 0;
    }
    if (q.tail + n > LineQueue::SIZE) return false;
    std::memcpy(q.text + q.tail, line, n);
    q.tail += n;
    return true;
}

bool popLine(LineQueue& q, char* buf) {
    if (q.head == q.tail) return false;
    const size_t n = std::strlen(q.text + q.head) + 1;
    std::memcpy(buf, q.text + q.head, n);
    q.head += n;
    return true;
}

}  // namespace kelvaris
