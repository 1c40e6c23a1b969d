#include "platform/input.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/line_store.h"
#include "platform/output.h"

#if !defined(__EMSCRIPTEN__)
#include <condition_variable>
#include <mutex>
#include <thread>
#define KELVARIS_INPUT_THREAD 1
#endif

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

namespace kelvaris {

// The browser build's own source is asked for new bytes without waiting at
// most this often: it yields to the page's event loop at every ask, which
// costs more than a system call. Other sources (the fuzz targets) are asked
// at every look, so that what a run reads does not depend on the clock; the
// native engine's reader thread takes in whatever arrives as it arrives.
#if defined(__EMSCRIPTEN__)
constexpr uint64_t WEB_ASK_EVERY_MS = 10;
extern "C" int kelvaris_web_read(char* buf, int size, int wait);
static int webRead(char* buf, int size, bool wait) { return kelvaris_web_read(buf, size, wait ? 1 : 0); }
#endif

// The reader thread stops reading while this much waits (the rest stays in
// the pipe); a source's bytes are taken beyond the first megabyte only by
// a reader that waits, never by a search's look.
#if defined(KELVARIS_INPUT_THREAD)
constexpr size_t STORE_LIMIT = size_t{64} << 20;
constexpr size_t STORE_LINE_LIMIT = size_t{1} << 20;
#endif
constexpr size_t SOURCE_ROOM = size_t{1} << 20;
constexpr size_t CHUNK = 1 << 16;

static bool startsWithQuit(const char* line) { return std::strncmp(line, "quit", 4) == 0; }

// Everything the input keeps, shared by the reader thread and the engine's
// main thread under the lock.
struct Store {
#if defined(KELVARIS_INPUT_THREAD)
    std::mutex lock;
    std::condition_variable arrived;  // a line or the end of input came
    std::condition_variable room;     // lines were taken: the reader may go on
#endif
    LineStore kept;
    // Without the reader thread: where bytes come from, and when it was last asked.
    bool threaded = false;
    InputSource source = nullptr;
    uint64_t lastAsk = 0;
};

// Room for what a search may take in without growing the store.
static void reset(Store& s, InputSource source) {
    clearLines(s.kept, SOURCE_ROOM, startsWithQuit);
    s.source = source;
    s.lastAsk = 0;
}

// Never destroyed: the reader thread may still be taking in bytes while
// the process ends.
static Store& store() {
    static Store* s = [] {
        Store* t = new Store;
        t->kept.test = startsWithQuit;
#if defined(__EMSCRIPTEN__)
        reset(*t, webRead);
#endif
        return t;
    }();
    return *s;
}

#if defined(KELVARIS_INPUT_THREAD)
using Guard = std::unique_lock<std::mutex>;
static Guard guard(Store& s) { return Guard(s.lock); }
#else
// One thread: nothing to lock.
struct Guard {
    ~Guard() {}
    void unlock() {}
    void lock() {}
};
static Guard guard(Store&) { return Guard{}; }
#endif

// Without the reader thread: asks the source for more, under the lock
// (released while a waiting source waits). Without wait the store grows by
// no more than its room. False when nothing came.
static bool pull(Store& s, Guard& g, bool wait) {
    LineStore& k = s.kept;
    if (s.threaded || k.ended) return false;
    if (!s.source) {
        // Nothing else will ever come.
        if (wait) endInput(k);
        return false;
    }
#if defined(__EMSCRIPTEN__)
    if (!wait && s.source == webRead) {
        const uint64_t now = getTime();
        if (now - s.lastAsk < WEB_ASK_EVERY_MS) return false;
        s.lastAsk = now;
    }
#endif
    compact(k);
    size_t want = CHUNK;
    if (!wait) {
        // A byte adds at most a byte and an end mark to the text, or a line.
        want = std::min(want, (k.text.capacity() - k.text.size()) / 2);
        const size_t records = k.lines.capacity() - k.lines.size();
        want = std::min(want, records > 0 ? records - 1 : 0);
        if (want == 0) return false;
    }
    static char chunk[CHUNK];
    const InputSource source = s.source;
    g.unlock();
    const int n = source(chunk, static_cast<int>(want), wait);
    g.lock();
    if (n < 0) {
        endInput(k);
        return true;
    }
    absorb(k, chunk, static_cast<size_t>(n));
    return n > 0;
}

static void wake(Store& s) {
#if defined(KELVARIS_INPUT_THREAD)
    s.room.notify_all();
#else
    (void)s;
#endif
}

// Waits for something new: the reader thread's next lines, or the source's.
static void awaitInput(Store& s, Guard& g) {
#if defined(KELVARIS_INPUT_THREAD)
    if (s.threaded) {
        const uint64_t had = s.kept.completed;
        s.arrived.wait(g, [&] { return s.kept.ended || s.kept.completed != had; });
        return;
    }
#endif
    pull(s, g, true);
}

static LineStatus copyLine(const LineStore& k, StoredLine& l, char* buf) {
    if (l.tooLong) {
        buf[0] = 0;
        return LINE_TOO_LONG;
    }
    std::strcpy(buf, lineText(k, l));
    // Logged as the engine first sees it, looked at or read.
    if (!l.logged) logInputLine(buf);
    l.logged = true;
    return LINE_OK;
}

// The line find gives (marking it taken, or looked at) into buf; with wait,
// waits for one or for the end of input.
static LineStatus awaitLine(char* buf, bool wait, StoredLine* (*find)(LineStore&)) {
    // What was printed answers what was read before: it goes out before
    // the engine waits for more.
    flushOutput();
    buf[0] = 0;
    Store& s = store();
    LineStore& k = s.kept;
    Guard g = guard(s);
    for (bool asked = false;; asked = true) {
        passTaken(k);
        if (StoredLine* l = find(k)) {
            const LineStatus r = copyLine(k, *l, buf);
            passTaken(k);
            wake(s);
            return r;
        }
        if (k.ended) return LINE_EOF;
        if (!wait) {
            if (asked || !pull(s, g, false)) return LINE_NONE;
            continue;
        }
        awaitInput(s, g);
    }
}

LineStatus readLine(char* buf, bool wait) { return awaitLine(buf, wait, takeNext); }

LineStatus examineLine(char* buf, bool wait) { return awaitLine(buf, wait, examineNext); }

bool inputWaiting() {
    flushOutput();
    Store& s = store();
    LineStore& k = s.kept;
    Guard g = guard(s);
    passTaken(k);
    if (waitingLines(k) > 0 || k.ended) return true;
    pull(s, g, false);
    passTaken(k);
    return waitingLines(k) > 0 || k.ended;
}

void takeExamined() {
    Store& s = store();
    Guard g = guard(s);
    takeLastExamined(s.kept);
    wake(s);
}

void setEndTest(EndTest test) {
    Store& s = store();
    Guard g = guard(s);
    applyEndTest(s.kept, test);
}

bool inputEnding() {
    flushOutput();
    Store& s = store();
    if (s.kept.ending.load(std::memory_order_relaxed)) return true;
    if (!s.threaded) {
        Guard g = guard(s);
        pull(s, g, false);
    }
    return s.kept.ending.load(std::memory_order_relaxed);
}

bool readingStandardInput() {
    const Store& s = store();
    return s.threaded || !s.source;
}

void setInputSource(InputSource source) {
    Store& s = store();
    Guard g = guard(s);
    if (s.threaded) return;
    reset(s, source);
}

#if defined(KELVARIS_INPUT_THREAD)
// The next bytes of standard input, waiting for them; -1 once it has ended.
static int readStandardInput(char* buf, size_t size) {
#if defined(_WIN32)
    DWORD got = 0;
    if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buf, static_cast<DWORD>(size), &got, nullptr) || got == 0)
        return -1;
    return static_cast<int>(got);
#else
    for (;;) {
        const ssize_t n = read(0, buf, size);
        if (n > 0) return static_cast<int>(n);
        if (n < 0 && errno == EINTR) continue;
        return -1;
    }
#endif
}

static void readerMain() {
    Store& s = store();
    static char chunk[CHUNK];
    for (;;) {
        {
            // Whatever waits beyond the limit stays in the pipe until the
            // engine has taken some.
            Guard g = guard(s);
            s.room.wait(g, [&] { return waitingBytes(s.kept) < STORE_LIMIT && waitingLines(s.kept) < STORE_LINE_LIMIT; });
        }
        const int n = readStandardInput(chunk, sizeof(chunk));
        Guard g = guard(s);
        if (n < 0) {
            endInput(s.kept);
            s.arrived.notify_all();
            return;
        }
        const uint64_t had = s.kept.completed;
        absorb(s.kept, chunk, static_cast<size_t>(n));
        if (s.kept.completed != had) s.arrived.notify_all();
    }
}
#endif

void startInputReader() {
    Store& s = store();
#if defined(KELVARIS_INPUT_THREAD)
    {
        Guard g = guard(s);
        if (s.threaded) return;
        s.threaded = true;
        s.source = nullptr;
        s.kept.test = startsWithQuit;
    }
    std::thread(readerMain).detach();
#else
    (void)s;
#endif
}

}  // namespace kelvaris
