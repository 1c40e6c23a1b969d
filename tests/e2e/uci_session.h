// A UCI session over real pipes for the end-to-end tests: the engine in its
// own directory, the info and bestmove lines of each search read apart.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_cmd.h"

namespace uci_session {

using kelvaris_test::EnginePipe;
using kelvaris_test::engineArgv;
using kelvaris_test::REPLY_MS;
using kelvaris_test::TempDir;

using Lines = std::vector<std::string>;

inline const std::regex kInfoLine(
    "^info depth ([0-9]+) seldepth [0-9]+ (?:multipv ([0-9]+) )?score (cp -?[0-9]+|mate -?[0-9]+)"
    "(?: wdl ([0-9]+ [0-9]+ [0-9]+))?( lowerbound| upperbound)? "
    "nodes ([0-9]+) nps [0-9]+ hashfull [0-9]+ time [0-9]+ pv((?: [a-h][1-8][a-h][1-8][qrbn]?)+)$");
inline const std::regex kBestLine("^bestmove ([a-h][1-8][a-h][1-8][qrbn]?|0000)(?: ponder ([a-h][1-8][a-h][1-8][qrbn]?))?$");
inline const std::regex kTotalLine("^info nodes ([0-9]+) nps [0-9]+ time ([0-9]+)$");

inline const char* const kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

struct Info {
    int depth;
    int multipv;  // 1 when the line does not say
    std::string score;
    std::string wdl;  // "W D L" per mille; empty when the line has none
    bool lowerBound;
    bool upperBound;
    unsigned long long nodes;
    std::vector<std::string> pv;
};

inline bool parseInfo(const std::string& l, Info* out) {
    std::smatch m;
    if (!std::regex_match(l, m, kInfoLine)) return false;
    out->depth = std::stoi(m[1]);
    out->multipv = m[2].matched ? std::stoi(m[2]) : 1;
    out->score = m[3];
    out->wdl = m[4];
    out->lowerBound = m[5] == " lowerbound";
    out->upperBound = m[5] == " upperbound";
    out->nodes = std::stoull(m[6]);
    std::istringstream in(m[7].str());
    out->pv.clear();
    for (std::string w; in >> w;) out->pv.push_back(w);
    return true;
}

inline bool hasBestmove(const Lines& lines) {
    for (const auto& l : lines)
        if (l.rfind("bestmove", 0) == 0) return true;
    return false;
}

// What a search prints once it has run a second, however slow the build:
// the root move under way and the counts so far. Neither is a line of the
// search's result.
inline bool isProgressLine(const std::string& l) {
    static const std::regex progress("^info depth [0-9]+ (currmove |seldepth [0-9]+ nodes )");
    return std::regex_search(l, progress);
}

// Everything one "go" printed.
struct Search {
    std::vector<Info> info;
    Lines other;  // lines that are neither iteration lines, progress lines nor the bestmove
    std::string best, ponder;
    unsigned long long total = 0;  // from the closing "info nodes" line
    unsigned long long totalTime = 0;
    bool ok = false;
};

// One engine in UCI mode, in its own directory (so no book unless written).
class Uci {
public:
    explicit Uci(const std::string& book = "", const std::vector<std::string>& args = {}) {
        if (!book.empty()) dir.write("kelbook.pgn", book);
        pipe = std::make_unique<EnginePipe>(engineArgv(args), dir.path());
        EXPECT_TRUE(pipe->started()) << pipe->error();
        send("uci");
        auto r = pipe->expectLine("uciok", REPLY_MS);
        EXPECT_TRUE(r) << r.describe();
        handshake = r.skipped;
    }
    ~Uci() {
        if (pipe->running()) {
            pipe->send("quit");
            pipe->waitExit(REPLY_MS);
        }
    }
    void send(const std::string& l) { EXPECT_TRUE(pipe->send(l)) << l; }
    // Sends the lines and "isready"; returns what came before "readyok".
    Lines sync(const Lines& lines = {}) {
        for (const auto& l : lines) send(l);
        send("isready");
        auto r = pipe->expectLine([](const std::string& l) { return l == "readyok"; }, REPLY_MS, "readyok");
        EXPECT_TRUE(r) << r.describe() << "\n" << pipe->transcript();
        return r.skipped;
    }
    // Reads up to the bestmove of a search already started.
    // A search that never ends still prints a line every second: the wait
    // is for ms in all, not per line.
    Search awaitBest(int ms = REPLY_MS) {
        Search s;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            auto l = left.count() > 0 ? pipe->readLine(static_cast<int>(left.count())) : std::nullopt;
            if (!l) {
                ADD_FAILURE() << "no bestmove\n" << pipe->transcript();
                return s;
            }
            std::smatch m;
            Info i;
            if (std::regex_match(*l, m, kBestLine)) {
                s.best = m[1];
                s.ponder = m[2];
                s.ok = true;
                return s;
            }
            if (parseInfo(*l, &i))
                s.info.push_back(i);
            else if (std::regex_match(*l, m, kTotalLine)) {
                s.total = std::stoull(m[1]);
                s.totalTime = std::stoull(m[2]);
            }
            else if (!isProgressLine(*l))
                s.other.push_back(*l);
        }
    }
    Search go(const std::string& position, const std::string& goLine) {
        send(position);
        send(goLine);
        return awaitBest();
    }
    // True when the engine takes the line as a position without complaint.
    bool accepts(const std::string& position) { return sync({position}).empty(); }

    TempDir dir;
    std::unique_ptr<EnginePipe> pipe;
    Lines handshake;
};

}  // namespace uci_session
