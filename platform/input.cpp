#include "platform/input.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/debug_log.h"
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

// How often a source is asked for new bytes without waiting. The browser
// build yields to the page's event loop at every ask, which costs more than
// a system call; the fuzz targets are asked at every look, so that what a
// run reads does not depend on the clock.
#if defined(__EMSCRIPTEN__)
constexpr uint64_t ASK_EVERY_MS = 10;
extern "C" int kelvaris_web_read(char* buf, int size, int wait);
static int webRead(char* buf, int size, bool wait) { return kelvaris_web_read(buf, size, wait ? 1 : 0); }
#else
constexpr uint64_t ASK_EVERY_MS = 1;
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

struct StoredLine {
    size_t start;     // in Store::text, where it ends with a 0
    bool tooLong;     // refused: no text kept
    bool taken;
    bool logged;      // in the debug log, once the engine has seen it
};

// Everything the input keeps, shared by the reader thread and the engine's
// main thread under the lock.
struct Store {
#if defined(KELVARIS_INPUT_THREAD)
    std::mutex lock;
    std::condition_variable arrived;  // a line or the end of input came
    std::condition_variable room;     // lines were taken: the reader may go on
#endif
    std::vector<char> text;        // the lines kept, each ended by a 0, then the line still coming
    std::vector<StoredLine> lines;  // complete lines, oldest first
    size_t next = 0;               // the first line not taken
    size_t examined = 0;           // the first line not looked at (never before next)
    size_t lastExamined = 0;       // the line examineLine gave last, plus one; 0 none
    size_t partial = 0;            // where the line still coming starts in text
    bool skipping = false;         // dropping the rest of a line too long to keep
    bool ended = false;
    uint64_t completed = 0;        // lines ever completed, refused ones too
    std::atomic<bool> ending{false};
    EndTest test = startsWithQuit;
    // Without the reader thread: where bytes come from, and when it was last asked.
    bool threaded = false;
    InputSource source = nullptr;
    bool rateLimited = true;
    uint64_t lastAsk = 0;
};

// Never destroyed: the reader thread may still be taking in bytes while
// the process ends.
static void reset(Store& s, InputSource source) {
    s.text.clear();
    s.lines.clear();
    // Room for what a search may take in without growing the store.
    s.text.reserve(SOURCE_ROOM);
    s.lines.reserve(SOURCE_ROOM / sizeof(StoredLine));
    s.next = s.examined = s.lastExamined = s.partial = 0;
    s.skipping = s.ended = false;
    s.ending.store(false, std::memory_order_relaxed);
    s.test = startsWithQuit;
    s.source = source;
    s.lastAsk = 0;
}

static Store& store() {
    static Store* s = [] {
        Store* t = new Store;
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

static const char* lineText(const Store& s, const StoredLine& l) { return s.text.data() + l.start; }

// Drops the lines taken at the front, and their text, once they are many
// or all; the positions of the rest move down.
static void compact(Store& s) {
    if (s.next == 0) return;
    const size_t textStart = s.next < s.lines.size() ? s.lines[s.next].start : s.partial;
    if (s.next < s.lines.size() && textStart < s.text.size() / 2 && s.next < s.lines.size() / 2) return;
    s.text.erase(s.text.begin(), s.text.begin() + static_cast<std::ptrdiff_t>(textStart));
    s.lines.erase(s.lines.begin(), s.lines.begin() + static_cast<std::ptrdiff_t>(s.next));
    for (StoredLine& l : s.lines) l.start -= textStart;
    s.partial -= textStart;
    s.examined -= s.next;
    s.lastExamined = s.lastExamined > s.next ? s.lastExamined - s.next : 0;
    s.next = 0;
}

// Ends the line that has come in text[partial..): kept, or refused when it
// is too long (it ended in CR LF when it came from a Windows GUI).
static void endLine(Store& s) {
    size_t n = s.text.size() - s.partial;
    if (n > 0 && s.text.back() == '\r') {
        s.text.pop_back();
        n--;
    }
    StoredLine l{s.partial, false, false, false};
    if (n > static_cast<size_t>(INPUT_LINE_LIMIT)) {
        l.tooLong = true;
        s.text.resize(s.partial);
    } else {
        s.text.push_back(0);
    }
    s.lines.push_back(l);
    s.completed++;
    s.partial = s.text.size();
    if (!l.tooLong && s.test && s.test(lineText(s, l))) s.ending.store(true, std::memory_order_relaxed);
}

// Takes in bytes as they came, splitting them into lines.
static void absorb(Store& s, const char* bytes, size_t n) {
    compact(s);
    while (n > 0) {
        const char* nl = static_cast<const char*>(std::memchr(bytes, '\n', n));
        const size_t piece = nl ? static_cast<size_t>(nl - bytes) : n;
        if (s.skipping) {
            if (nl) {
                s.skipping = false;
                s.lines.push_back(StoredLine{s.partial, true, false, false});
                s.completed++;
            }
        } else {
            s.text.insert(s.text.end(), bytes, bytes + piece);
            if (nl) {
                endLine(s);
            } else if (s.text.size() - s.partial > static_cast<size_t>(INPUT_LINE_LIMIT) + 1) {
                // No line end within the limit: the line is refused whole.
                s.text.resize(s.partial);
                s.skipping = true;
            }
        }
        if (!nl) break;
        bytes = nl + 1;
        n -= piece + 1;
    }
}

static void endInput(Store& s) {
    if (s.skipping) {
        s.lines.push_back(StoredLine{s.partial, true, false, false});
        s.completed++;
    } else if (s.text.size() > s.partial)
        endLine(s);
    s.skipping = false;
    s.ended = true;
    s.ending.store(true, std::memory_order_relaxed);
}

// Without the reader thread: asks the source for more, under the lock
// (released while a waiting source waits). Without wait the store grows by
// no more than its room. False when nothing came.
static bool pull(Store& s, Guard& g, bool wait) {
    if (s.threaded || s.ended) return false;
    if (!s.source) {
        // Nothing else will ever come.
        if (wait) endInput(s);
        return false;
    }
    if (!wait && s.rateLimited) {
        const uint64_t now = getTime();
        if (now - s.lastAsk < ASK_EVERY_MS) return false;
        s.lastAsk = now;
    }
    compact(s);
    size_t want = CHUNK;
    if (!wait) {
        // A byte adds at most a byte and an end mark to the text, or a line.
        want = std::min(want, (s.text.capacity() - s.text.size()) / 2);
        const size_t records = s.lines.capacity() - s.lines.size();
        want = std::min(want, records > 0 ? records - 1 : 0);
        if (want == 0) return false;
    }
    static char chunk[CHUNK];
    const InputSource source = s.source;
    g.unlock();
    const int n = source(chunk, static_cast<int>(want), wait);
    g.lock();
    if (n < 0) {
        endInput(s);
        return true;
    }
    absorb(s, chunk, static_cast<size_t>(n));
    return n > 0;
}

// Skips the taken lines at the front.
static void passTaken(Store& s) {
    while (s.next < s.lines.size() && s.lines[s.next].taken) s.next++;
    if (s.examined < s.next) s.examined = s.next;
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
        const uint64_t had = s.completed;
        s.arrived.wait(g, [&] { return s.ended || s.completed != had; });
        return;
    }
#endif
    pull(s, g, true);
}

static LineStatus copyLine(const Store& s, StoredLine& l, char* buf) {
    if (l.tooLong) {
        buf[0] = 0;
        return LINE_TOO_LONG;
    }
    std::strcpy(buf, lineText(s, l));
    // Logged as the engine first sees it, looked at or read.
    if (!l.logged) logInputLine(buf);
    l.logged = true;
    return LINE_OK;
}

// The line find gives (marking it taken, or looked at) into buf; with wait,
// waits for one or for the end of input.
template <class Find>
static LineStatus awaitLine(char* buf, bool wait, Find find) {
    // What was printed answers what was read before: it goes out before
    // the engine waits for more.
    flushOutput();
    buf[0] = 0;
    Store& s = store();
    Guard g = guard(s);
    for (bool asked = false;; asked = true) {
        passTaken(s);
        if (StoredLine* l = find(s)) {
            const LineStatus r = copyLine(s, *l, buf);
            passTaken(s);
            wake(s);
            return r;
        }
        if (s.ended) return LINE_EOF;
        if (!wait) {
            if (asked || !pull(s, g, false)) return LINE_NONE;
            continue;
        }
        awaitInput(s, g);
    }
}

LineStatus readLine(char* buf, bool wait) {
    return awaitLine(buf, wait, [](Store& s) -> StoredLine* {
        if (s.next == s.lines.size()) return nullptr;
        StoredLine& l = s.lines[s.next];
        l.taken = true;
        return &l;
    });
}

bool inputWaiting() {
    flushOutput();
    Store& s = store();
    Guard g = guard(s);
    passTaken(s);
    if (s.next < s.lines.size() || s.ended) return true;
    pull(s, g, false);
    passTaken(s);
    return s.next < s.lines.size() || s.ended;
}

LineStatus examineLine(char* buf, bool wait) {
    return awaitLine(buf, wait, [](Store& s) -> StoredLine* {
        while (s.examined < s.lines.size() && s.lines[s.examined].taken) s.examined++;
        if (s.examined == s.lines.size()) return nullptr;
        StoredLine& l = s.lines[s.examined++];
        s.lastExamined = s.examined;
        // A refused line is taken out as it is looked at.
        if (l.tooLong) l.taken = true;
        return &l;
    });
}

void takeExamined() {
    Store& s = store();
    Guard g = guard(s);
    if (s.lastExamined == 0) return;
    s.lines[s.lastExamined - 1].taken = true;
    s.lastExamined = 0;
    passTaken(s);
    wake(s);
}

void setEndTest(EndTest test) {
    Store& s = store();
    Guard g = guard(s);
    s.test = test;
    bool ending = s.ended;
    for (size_t i = s.next; i < s.lines.size() && !ending; i++) {
        const StoredLine& l = s.lines[i];
        ending = !l.taken && !l.tooLong && test && test(lineText(s, l));
    }
    s.ending.store(ending, std::memory_order_relaxed);
}

bool inputEnding() {
    flushOutput();
    Store& s = store();
    if (s.ending.load(std::memory_order_relaxed)) return true;
    if (!s.threaded) {
        Guard g = guard(s);
        pull(s, g, false);
    }
    return s.ending.load(std::memory_order_relaxed);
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
    s.rateLimited = false;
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
            s.room.wait(g, [&] {
                const size_t from = s.next < s.lines.size() ? s.lines[s.next].start : s.partial;
                return s.text.size() - from < STORE_LIMIT && s.lines.size() - s.next < STORE_LINE_LIMIT;
            });
        }
        const int n = readStandardInput(chunk, sizeof(chunk));
        Guard g = guard(s);
        if (n < 0) {
            endInput(s);
            s.arrived.notify_all();
            return;
        }
        const uint64_t had = s.completed;
        absorb(s, chunk, static_cast<size_t>(n));
        if (s.completed != had) s.arrived.notify_all();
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
        s.test = startsWithQuit;
    }
    std::thread(readerMain).detach();
#else
    (void)s;
#endif
}

}  // namespace kelvaris
