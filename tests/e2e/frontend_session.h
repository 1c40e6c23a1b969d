// One engine process in its own directory, with an exchange that knows when
// the engine has dealt with everything sent so far.
//
// The engine has no ping, but it answers any line that is neither a command
// nor a move with "UNKNOWN COMMAND: <line>" and an empty line, and it handles
// its input strictly in order. A marker line sent after the real lines
// therefore comes back only once they are all done, and whatever came before
// it is exactly their output. No waiting on the clock is involved.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_cmd.h"
#include "support/engine_pipe.h"

namespace kelvaris_test {

class Session {
public:
    explicit Session(const std::vector<std::string>& args = {}) : pipe(engineArgv(args), dir.path()) {}

    // Sends the lines, then the marker; returns the stdout lines printed in
    // between. Fails the test when the marker does not come back.
    std::vector<std::string> exchange(const std::vector<std::string>& lines) {
        for (const std::string& l : lines) {
            if (!pipe.send(l)) {
                ADD_FAILURE() << "could not send \"" << l << "\"\n" << pipe.transcript();
                return {};
            }
        }
        const std::string marker = "sync" + std::to_string(serial_++);
        pipe.send(marker);
        const std::string echo = "UNKNOWN COMMAND: " + marker;
        std::vector<std::string> out;
        for (;;) {
            std::string line;
            if (!pipe.readLine(REPLY_MS, line)) {
                ADD_FAILURE() << "no reply to " << marker << "\n" << pipe.transcript();
                return out;
            }
            if (line == echo) break;
            out.push_back(line);
        }
        std::string blank;
        if (!pipe.readLine(REPLY_MS, blank) || !blank.empty())
            ADD_FAILURE() << "the report of " << marker << " lacks its empty line\n" << pipe.transcript();
        return out;
    }
    // The same for one line.
    std::vector<std::string> ask(const std::string& line) { return exchange(std::vector<std::string>{line}); }

    // Stderr printed so far. Stderr is written before the marker's reply,
    // so after an exchange a short wait finds all of it.
    std::vector<std::string> stderrSoFar() { return pipe.drainStderrFor(200); }

    TempDir dir;  // declared first: the engine starts inside it
    EnginePipe pipe;

private:
    int serial_ = 0;
};

// What "perft" prints for the given leaf counts of depths 1, 2, ...
inline std::vector<std::string> perftLines(const std::vector<unsigned long long>& counts) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < counts.size(); i++)
        lines.push_back("Depth: " + std::to_string(i + 1) + " Nodes: " + std::to_string(counts[i]));
    return lines;
}

}  // namespace kelvaris_test
