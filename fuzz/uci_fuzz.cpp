// The UCI loop fed the input's lines, from a new session and game each time.
// The lines come in pieces (fuzz/line_feed.h): split lines, asks during a
// search that find nothing yet, and lines that arrive while a search runs or
// waits for "stop" and so wait for their turn. Every "go" line is cut to
// depth 1 to 4 and a few thousand nodes by words added at its end, so every
// search is short. When the loop ends the board must be valid, no search may
// be left marked as running, and every "go" before the first "quit" must
// have given exactly one bestmove (a "go perft" count gives none and is
// cut to a few plies): none is lost behind a search, a "stop" or
// the end of input (the line classes are the loop's own).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "fuzz/fuzz_common.h"
#include "fuzz/line_feed.h"
#include "platform/text.h"
#include "uci/input.h"
#include "uci/loop.h"
#include "uci/session.h"

using namespace kelvaris;
using kelvaris_fuzz::feed;
using kelvaris_fuzz::finding;
using kelvaris_fuzz::requireValid;

namespace {

constexpr int MAX_LINES = 200;

Game game;
Book book;
EngineSettings settings;
alignas(UciSession) unsigned char sessionStore[sizeof(UciSession)];
UciSession* session = nullptr;
std::string outPath;

// What the loop makes of the line: its command, by the loop's own reading.
UciCommand commandOfLine(const std::string& line) {
    std::vector<char> copy(line.c_str(), line.c_str() + std::strlen(line.c_str()) + 1);
    char* args = nullptr;
    return commandOf(copy.data(), &args);
}

int goLines;    // "go" lines handed over before the first "quit"
bool quitSeen;  // a "quit" line has been handed over

constexpr int64_t FUZZ_PERFT_DEPTH = 3;  // deeper counts take seconds under ASan

// "go perft N" counts leaves and gives no bestmove. Its depth is cut to a
// few plies, while a word the engine refuses as a depth stays as it came.
// Returns false when the line is not a count.
bool cutPerftDepth(std::string& line) {
    std::vector<char> copy(line.c_str(), line.c_str() + line.size() + 1);
    char* args = nullptr;
    commandOf(copy.data(), &args);
    while (args && isBlank(*args)) args++;
    if (!args || std::strncmp(args, "perft", 5) || (args[5] && !isBlank(args[5]))) return false;
    char* rest = args + 5;
    const char* depthWord = nextWord(&rest);
    int64_t depth = 0;
    if (depthWord && readInt64(depthWord, &depth) && depth > FUZZ_PERFT_DEPTH)
        line = "go perft " + std::to_string(FUZZ_PERFT_DEPTH) + (rest ? " " + std::string(rest) : "");
    return true;
}

std::string prepare(std::string line) {
    // The engine reads a line up to its first NUL.
    line.resize(std::strlen(line.c_str()));
    switch (commandOfLine(line)) {
        case CMD_GO:
            if (cutPerftDepth(line)) break;
            // A last word that wants a number takes the "0"; then the limits,
            // which as the last ones read win over any before them. The node
            // limit lets a search poll the input a few times.
            line += " 0 depth " + std::to_string(1 + feed().next(4)) + " nodes " +
                    std::to_string(1000 + feed().next(4000));
            if (!quitSeen) goLines++;
            break;
        case CMD_SETOPTION: {
            // The thread count and the size of the tables stay as they are:
            // a fuzz run neither starts threads nor takes gigabytes.
            std::vector<char> text(line.begin(), line.end());
            text.push_back(0);
            char* p = text.data();
            for (char* w; (w = nextWord(&p));)
                if (sameName(w, "threads") || sameName(w, "hash")) line[static_cast<size_t>(w - text.data())] = 'X';
            break;
        }
        case CMD_QUIT:
            quitSeen = true;
            break;
        default:
            break;
    }
    return line;
}

// Lines of the output that begin with "bestmove ".
int bestmoveLines() {
    std::fflush(stdout);
    FILE* f = std::fopen(outPath.c_str(), "rb");
    if (!f) finding("cannot read the output back");
    std::string out = "\n";
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof(buf), f)) > 0;) out.append(buf, n);
    std::fclose(f);
    int lines = 0;
    for (size_t at = out.find("\nbestmove "); at != std::string::npos; at = out.find("\nbestmove ", at + 1)) lines++;
    return lines;
}

void removeOutput() { std::remove(outPath.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kelvaris_fuzz::initEngine();
    const char* dir = std::getenv("TMPDIR");
    outPath = std::string(dir && *dir ? dir : "/tmp") + "/kelvaris-uci-fuzz-" + std::to_string(getpid()) + ".out";
    if (!std::freopen(outPath.c_str(), "w", stdout)) finding("cannot write the output file");
    std::atexit(removeOutput);
    // No book file: every game begins with an empty book.
    static Position scratch;
    _readbook(book, scratch, game.ordering, "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each run's output from the start of the file.
    if (!std::freopen(outPath.c_str(), "w", stdout)) finding("cannot write the output file");
    if (session) session->~UciSession();
    settings = EngineSettings{};  // a run may have set a level
    session = new (sessionStore) UciSession(game, book, settings);
    std::memset(&game.ordering, 0, sizeof(game.ordering));
    newGame(game, book);
    goLines = 0;
    quitSeen = false;
    feed().start(data, size, MAX_LINES, prepare);

    uciLoop(*session);

    requireValid(game.pos, "when the loop ends");
    if (session->analysing || session->ponderSearch) finding("the loop ended with a search marked as running");
    const int given = bestmoveLines();
    if (given != goLines) {
        std::fprintf(stderr, "%d go lines before quit, %d bestmove lines\n", goLines, given);
        finding("a go that did not give exactly one bestmove");
    }
    return 0;
}
