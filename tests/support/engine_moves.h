// Reading the engine's own moves as a GUI sees them: thinking lines, the
// "move" line and the report line after it.
#pragma once
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/engine_cmd.h"

namespace kelvaris_test {

// A thinking line: depth, score, centiseconds, nodes, two blanks, the PV.
inline const std::regex& thinkingLine() {
    static const std::regex re(R"(^ *(\d+) +-?\d+ +\d+ +\d+  )");
    return re;
}
inline bool isThinking(const std::string& l) { return std::regex_search(l, thinkingLine()); }

struct EngineMove {
    std::string move;                   // the text after "move "
    std::vector<std::string> thinking;  // thinking lines printed before it
    std::string report;                 // the report line after it
};

// Reads up to the next "move" and its report line.
inline EngineMove awaitMove(EnginePipe& pipe) {
    EngineMove m;
    auto r = pipe.expectLine("move ", REPLY_MS);
    if (!r) {
        ADD_FAILURE() << r.describe() << "\n" << pipe.transcript();
        return m;
    }
    for (const auto& l : r.skipped)
        if (isThinking(l)) m.thinking.push_back(l);
    m.move = r.line.substr(5);
    auto k = pipe.expectLine("kibitz ", REPLY_MS);
    EXPECT_TRUE(k) << k.describe();
    m.report = k.line;
    return m;
}

}  // namespace kelvaris_test
