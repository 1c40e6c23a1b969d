// Perft speed: runs every ";Dn count" of an EPD file (by default the shared
// bench.epd), checks the count and prints nodes, seconds and Mnps per entry.
// Usage: perft_bench [file.epd] [-q] [-960]   (-q: one "kelvaris <n> <nodes>
// <seconds>" line per entry, for scripts; -960: the positions are Chess960
// ones, their rights read as X-FEN or Shredder-FEN). Exit status 1 when any
// count is wrong.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/position.h"
#include "movegen/perft.h"
#include "search/startup.h"

using namespace kelvaris;

// The positions are kept with the tests: <tree>/tests/data/perft.
static std::string defaultPath() {
    // find_last_of gives the last slash, so the erase keeps the directory with its slash. With no
    // slash, npos + 1 wraps to 0, the whole name goes and the result is relative to the working
    // directory.
    std::string here = __FILE__;
    here.erase(here.find_last_of('/') + 1);
    return here + "../tests/data/perft/bench.epd";
}

// One depth of one position: a line with ";D1 20 ;D2 400" becomes two entries that share the same
// FEN text.
struct Entry {
    std::string fen;
    int depth;
    uint64_t expected;
};

static std::vector<Entry> readEpd(const char* path) {
    std::vector<Entry> out;
    FILE* f = std::fopen(path, "r");
    if (!f) {
        std::fprintf(stderr, "cannot open %s\n", path);
        // Status 2 keeps an unreadable file apart from the 1 that main returns for wrong counts.
        std::exit(2);
    }
    char line[1024];
    while (std::fgets(line, sizeof line, f)) {
        if (line[0] == '#' || line[0] == '\n' || line[0] == '\r') continue;
        const char* semi = std::strchr(line, ';');
        if (!semi) continue;
        std::string fen(line, static_cast<size_t>(semi - line));
        while (!fen.empty() && fen.back() == ' ') fen.pop_back();
        // p moves two characters past each ";D" it has handled; without that strstr would find the
        // same one forever.
        for (const char* p = semi; (p = std::strstr(p, ";D")) != nullptr; p += 2) {
            int d;
            unsigned long long n;
            if (std::sscanf(p, ";D%d %llu", &d, &n) == 2) out.push_back({fen, d, n});
        }
    }
    std::fclose(f);
    return out;
}

int main(int argc, char** argv) {
    const std::string fallback = defaultPath();
    const char* path = fallback.c_str();
    bool quiet = false, chess960 = false;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "-q") == 0)
            quiet = true;
        else if (std::strcmp(argv[i], "-960") == 0)
            chess960 = true;
        else
            path = argv[i];
    }
    _init_engine();

    const std::vector<Entry> entries = readEpd(path);
    static Position pos;
    int bad = 0;
    uint64_t totalNodes = 0;
    double totalSeconds = 0;
    for (size_t i = 0; i < entries.size(); i++) {
        const Entry& e = entries[i];
        // The depth is checked before perft runs. A refused entry counts as bad but adds nothing
        // to the totals.
        if (_parse_fen(pos, e.fen.c_str(), chess960) != FEN_OK || e.depth < 1 || e.depth > PERFT_MAX_DEPTH) {
            std::fprintf(stderr, "entry %zu: refused: %s D%d\n", i + 1, e.fen.c_str(), e.depth);
            bad++;
            continue;
        }
        // Only the perft call lies between the two clock readings, so parsing and printing are not
        // timed.
        const auto t0 = std::chrono::steady_clock::now();
        const uint64_t n = perft(pos, pos.onmove, e.depth, 0);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        totalNodes += n;
        totalSeconds += s;
        const bool ok = n == e.expected;
        if (!ok) bad++;
        if (quiet)
            std::printf("kelvaris %zu %llu %.4f%s\n", i + 1, static_cast<unsigned long long>(n), s,
                        ok ? "" : " MISMATCH");
        else
            std::printf("%2zu  D%d  %12llu nodes  %8.3f s  %7.2f Mnps  %s  %s\n", i + 1, e.depth,
                        static_cast<unsigned long long>(n), s, s > 0 ? n / s / 1e6 : 0.0,
                        ok ? "ok" : "MISMATCH", e.fen.c_str());
        if (!ok)
            std::fprintf(stderr, "entry %zu: expected %llu, got %llu\n", i + 1,
                         static_cast<unsigned long long>(e.expected), static_cast<unsigned long long>(n));
    }
    // The overall rate is all nodes over all seconds, not the mean of the rates: 10 million nodes
    // in 1 s and 10 million in 3 s give 5.00 Mnps, not 6.67.
    if (!quiet)
        std::printf("total %llu nodes  %.3f s  %.2f Mnps\n", static_cast<unsigned long long>(totalNodes),
                    totalSeconds, totalSeconds > 0 ? totalNodes / totalSeconds / 1e6 : 0.0);
    // POSIX keeps only the low eight bits of an exit status, so 256 failures returned as a count
    // would read as 0.
    return bad ? 1 : 0;
}
