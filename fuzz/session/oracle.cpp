/*
 * Writes a base position and its moves as one UCI command, puts it to a Stockfish process and
 * reads the reply line by line up to a known last line. Every query that reaches the process sends
 * the position first, because "d" and "go perft" act on the position last set. Move lists are kept
 * under the command text, so a repeated position costs no exchange; FENs and perft counts are
 * asked anew.
 */
#include "oracle.h"

#include <algorithm>

namespace session_fuzz {

// Stockfish answers in microseconds; this only guards against a hung oracle.
constexpr int ORACLE_MS = 10000;

std::string Line::command() const {
    std::string c = "position " + base;
    if (!moves.empty()) {
        c += " moves";
        for (const auto& m : moves) c += " " + m;
    }
    return c;
}

Oracle::Oracle(const std::string& program) {
    sf_ = std::make_unique<kelvaris_test::EnginePipe>(std::vector<std::string>{program});
    if (!sf_->started()) return;
    sf_->send("uci");
    if (!sf_->expectLine("uciok", ORACLE_MS)) return;
    sf_->send("setoption name Threads value 1");
    sf_->send("setoption name Hash value 1");
    sf_->send("isready");
    ready_ = static_cast<bool>(sf_->expectLine("readyok", ORACLE_MS));
}

void Oracle::position(const Line& line) { sf_->send(line.command()); }

// The reference points into the cache, which a later call may clear, so use or copy the list
// before asking again.
const Moves& Oracle::legal(const Line& line) {
    const std::string key = line.command();
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    // The cache is for the positions of one session.
    if (cache_.size() > 20000) cache_.clear();
    queries_++;
    position(line);
    sf_->send("go perft 1");
    Moves moves;
    for (;;) {
        std::string l;
        if (!sf_->readLine(ORACLE_MS, l)) break;
        if (l.rfind("Nodes searched", 0) == 0) break;
        const size_t colon = l.find(':');
        // The move stands before the colon: "e2e4: 1" has it at 4, "e7e8q: 1" at 5. Other lines
        // are dropped.
        if (colon != std::string::npos && colon >= 4 && colon <= 5) moves.push_back(l.substr(0, colon));
    }
    // isLegal searches this list by halves, which needs it sorted.
    std::sort(moves.begin(), moves.end());
    return cache_[key] = moves;
}

bool Oracle::isLegal(const Line& line, const std::string& move) {
    const Moves& m = legal(line);
    return std::binary_search(m.begin(), m.end(), move);
}

std::string Oracle::fen(const Line& line) {
    queries_++;
    position(line);
    sf_->send("d");
    for (;;) {
        std::string l;
        if (!sf_->readLine(ORACLE_MS, l)) return "";
        if (l.rfind("Fen: ", 0) == 0) {
            // Drain the rest of the board's lines up to its checkers line.
            for (std::string rest; sf_->readLine(ORACLE_MS, rest) && rest.rfind("Checkers:", 0) != 0;) {
            }
            return l.substr(5);
        }
    }
}

unsigned long long Oracle::perft(const Line& line, int d) {
    queries_++;
    position(line);
    sf_->send("go perft " + std::to_string(d));
    for (;;) {
        std::string l;
        // All bits set stands for no answer.
        if (!sf_->readLine(ORACLE_MS, l)) return ~0ULL;
        if (l.rfind("Nodes searched: ", 0) == 0) return std::stoull(l.substr(16));
    }
}

// line is a copy, so the moves added here don't reach the caller.
std::string Oracle::firstIllegal(Line line, const Moves& pv) {
    for (const auto& m : pv) {
        if (!isLegal(line, m)) return m;
        line.moves.push_back(m);
    }
    return "";
}

}  // namespace session_fuzz
