// What the UCI and xboard session runners share: the random source, the
// clock, the figures of a run and the findings.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "oracle.h"

namespace session_fuzz {

// The answers that must come within a second: readyok, the moves after
// stop or a line that ends a search, the end of the process after quit or
// the end of input. A sanitizer build is given more (--patience).
extern int64_t ANSWER_MS;
// A search bounded by depth or nodes that takes longer than this has hung.
extern int64_t HANG_MS;

inline int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t next() {
        uint64_t z = (s_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    int below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T>
    const T& pick(const std::vector<T>& v) { return v[static_cast<size_t>(below(static_cast<int>(v.size())))]; }

private:
    uint64_t s_;
};

struct Config {
    std::string engine;
    std::string oracle = "/usr/games/stockfish";
    int threads = 2;        // at most this many search threads in the engine
    bool verbose = false;
};

// The figures of a run, and its findings.
struct Stats {
    int sessions = 0, uciSessions = 0, xboardSessions = 0;
    long commands = 0, checks = 0;
    long bestmoves = 0, moves = 0;
    int64_t maxReady = 0, maxStop = 0, maxExit = 0, maxMoveNow = 0;
    std::vector<std::string> findings;
    void latency(int64_t* slot, int64_t ms) {
        if (ms > *slot) *slot = ms;
    }
};

// A working directory of a session's own, removed afterwards.
class WorkDir {
public:
    WorkDir();
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    const std::string& path() const { return path_; }
    void write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

// What a session runner keeps: its engine in a directory of its own, the
// random source its commands come from, every line sent and read, and the
// first finding, which ends the session.
class Runner {
protected:
    Runner(const Config& cfg, uint64_t seed, Oracle& oracle, Stats& stats, const char* kind)
        : cfg_(cfg), rng_(seed), seed_(seed), oracle_(oracle), stats_(stats), kind_(kind) {}
    // False, with a finding, when the engine does not start.
    bool start(std::vector<std::string> args);
    // The finding, the last lines and the file that holds the whole session
    // (session_fuzz-<kind>-<seed>.log in the working directory).
    void finding(const std::string& what);
    void check(bool ok, const std::string& what);
    void send(const std::string& line);
    // Bytes of a line, without its end or with it.
    void sendPiece(const std::string& bytes);
    void logRead(const std::string& line) { log_.push_back("< " + line); }

    const Config& cfg_;
    Rng rng_;
    uint64_t seed_;
    Oracle& oracle_;
    Stats& stats_;
    const char* kind_;
    WorkDir dir_;
    std::unique_ptr<kelvaris_test::EnginePipe> pipe_;
    bool failed_ = false;
    std::vector<std::string> log_;
};

// One session against a fresh engine process; returns when it has ended.
void runUciSession(const Config& cfg, uint64_t seed, Oracle& oracle, Stats& stats);
void runXboardSession(const Config& cfg, uint64_t seed, Oracle& oracle, Stats& stats);

}  // namespace session_fuzz
