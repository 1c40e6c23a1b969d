// The session fuzzer: random UCI and xboard sessions against the real engine
// over pipes, with stockfish as the oracle for moves, lines and counts.
// Every go gets exactly one bestmove, every move and line is legal, readyok,
// the moves after stop or move-now and the end of the process after quit or
// the end of input come within a second, nothing is dropped, nothing lands
// on standard error. Prints the figures of the run and every finding (the
// session's seed replays its commands); exit status 1 on any finding.
//
//   session_fuzz --engine PATH [--oracle PATH] [--seconds N | --sessions N]
//                [--seed S] [--xboard PERCENT] [--threads N] [--patience N]
//                [--verbose]
//
// --patience multiplies every time limit, for sanitizer builds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "session.h"

namespace session_fuzz {

int64_t ANSWER_MS = 1000;
int64_t HANG_MS = 15000;

}  // namespace session_fuzz

using namespace session_fuzz;

static int usage() {
    std::fprintf(stderr,
                 "usage: session_fuzz --engine PATH [--oracle PATH] [--seconds N | --sessions N] [--seed S]\n"
                 "                    [--xboard PERCENT] [--threads N] [--patience N] [--verbose]\n");
    return 2;
}

int main(int argc, char** argv) {
    Config cfg;
    double seconds = 60;
    long sessions = -1;
    uint64_t seed = static_cast<uint64_t>(nowMs());
    int xboardShare = 35;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--engine" && hasValue) cfg.engine = argv[++i];
        else if (a == "--oracle" && hasValue) cfg.oracle = argv[++i];
        else if (a == "--seconds" && hasValue) seconds = std::atof(argv[++i]);
        else if (a == "--sessions" && hasValue) sessions = std::atol(argv[++i]);
        else if (a == "--seed" && hasValue) seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--xboard" && hasValue) xboardShare = std::atoi(argv[++i]);
        else if (a == "--threads" && hasValue) cfg.threads = std::max(1, std::atoi(argv[++i]));
        else if (a == "--patience" && hasValue) {
            const int n = std::max(1, std::atoi(argv[++i]));
            ANSWER_MS *= n;
            HANG_MS *= n;
        } else if (a == "--verbose") cfg.verbose = true;
        else return usage();
    }
    if (cfg.engine.empty()) return usage();
    Oracle oracle(cfg.oracle);
    if (!oracle.ready()) {
        std::fprintf(stderr, "session_fuzz: the oracle %s does not answer\n", cfg.oracle.c_str());
        return 2;
    }
    Stats stats;
    Rng pick(seed);
    const int64_t start = nowMs();
    for (long n = 0;; n++) {
        if (sessions >= 0 ? n >= sessions : nowMs() - start >= static_cast<int64_t>(seconds * 1000)) break;
        // Each session's seed replays it: --seed that --sessions 1 (and the
        // same --xboard share).
        const uint64_t s = n == 0 ? seed : pick.next();
        const bool xboard = Rng(s).below(100) < xboardShare;
        const size_t had = stats.findings.size();
        if (xboard)
            runXboardSession(cfg, s, oracle, stats);
        else
            runUciSession(cfg, s, oracle, stats);
        if (cfg.verbose)
            std::printf("%s session %llu: %s\n", xboard ? "xboard" : "uci", static_cast<unsigned long long>(s),
                        stats.findings.size() > had ? "FINDING" : "ok");
        for (size_t i = had; i < stats.findings.size(); i++) std::printf("FINDING %s\n", stats.findings[i].c_str());
        std::fflush(stdout);
    }
    const double took = static_cast<double>(nowMs() - start) / 1000;
    std::printf(
        "session_fuzz: %d sessions (%d uci, %d xboard) in %.0f s, %ld commands, %ld bestmoves, %ld moves, %ld "
        "checks, %d oracle queries; slowest readyok %lld ms, answer to stop %lld ms, move-now %lld ms, end of "
        "process %lld ms; %zu findings\n",
        stats.sessions, stats.uciSessions, stats.xboardSessions, took, stats.commands, stats.bestmoves, stats.moves,
        stats.checks, oracle.queries(), static_cast<long long>(stats.maxReady), static_cast<long long>(stats.maxStop),
        static_cast<long long>(stats.maxMoveNow), static_cast<long long>(stats.maxExit), stats.findings.size());
    return stats.findings.empty() ? 0 : 1;
}
