// Stockfish as the session fuzzer's oracle: the legal moves of a position,
// its FEN and its perft counts, asked over UCI. It never searches.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/engine_pipe.h"

namespace session_fuzz {

using Moves = std::vector<std::string>;

// A position as UCI writes it: "startpos" or "fen ...", and the moves after.
struct Line {
    std::string base = "startpos";
    Moves moves;
    std::string command() const;  // "position <base> moves ..."
};

class Oracle {
public:
    explicit Oracle(const std::string& program);
    bool ready() const { return ready_; }
    // The legal moves of the position, sorted; empty when it has none.
    const Moves& legal(const Line& line);
    bool isLegal(const Line& line, const std::string& move);
    // The FEN of the position.
    std::string fen(const Line& line);
    // The leaf count to depth d.
    unsigned long long perft(const Line& line, int d);
    // Each move of pv legal in turn from line; the first that is not, or "".
    std::string firstIllegal(Line line, const Moves& pv);
    int queries() const { return queries_; }

private:
    void position(const Line& line);
    std::unique_ptr<kelvaris_test::EnginePipe> sf_;
    std::map<std::string, Moves> cache_;
    bool ready_ = false;
    int queries_ = 0;
};

}  // namespace session_fuzz
