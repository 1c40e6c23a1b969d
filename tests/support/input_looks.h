// A search's looks at its input, counted in nodes: an input source at which
// nothing arrives, or one line at the look chosen, and which notes the main
// thread's count of search and quiescence nodes at every look. So the front
// ends' tests see how far apart in nodes the looks are, and how many nodes
// pass between a line's arrival and the search acting on it, whatever the
// machine's speed.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/input.h"
#include "search/pool.h"

namespace kelvaris_test {

struct InputLooks {
    std::string line;        // handed over at look number `at` (from 1)
    uint64_t at = 0;         // 0: nothing ever arrives
    uint64_t looks = 0;      // asks without waiting
    uint64_t waits = 0;      // asks that would wait (answered with the end of input)
    uint64_t lastNodes = 0;  // at the last look
    uint64_t widestGap = 0;  // the most nodes between two looks, or before the first
    uint64_t nodesAtLine = 0;
};

inline InputLooks& inputLooks() {
    static InputLooks l;
    return l;
}

inline int countLook(char* buf, int size, bool wait) {
    InputLooks& l = inputLooks();
    if (wait) {
        l.waits++;
        return -1;
    }
    const kelvaris::SearchThread& t = kelvaris::mainThread();
    const uint64_t n = t.nodes + t.qnodes;
    // A count below the last is a new search's.
    l.widestGap = std::max(l.widestGap, n - (n >= l.lastNodes ? l.lastNodes : 0));
    l.lastNodes = n;
    if (++l.looks != l.at) return 0;
    l.nodesAtLine = n;
    const size_t k = std::min(l.line.size(), static_cast<size_t>(size));
    std::memcpy(buf, l.line.data(), k);
    return static_cast<int>(k);
}

// Counts the looks for the life of the object; standard input after.
struct CountedLooks {
    explicit CountedLooks(const std::string& line = "", uint64_t at = 0) {
        inputLooks() = InputLooks{line, at};
        kelvaris::setInputSource(countLook);
    }
    ~CountedLooks() { kelvaris::setInputSource(nullptr); }
    CountedLooks(const CountedLooks&) = delete;
    CountedLooks& operator=(const CountedLooks&) = delete;
};

// The most nodes a search may run between two looks at its input: less than
// a millisecond at the engine's speed on one thread (bench/ponderhit_bench.py
// times the answer to "isready" during a search).
constexpr uint64_t LOOK_EVERY_NODES = 1024;

}  // namespace kelvaris_test
