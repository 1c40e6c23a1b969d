// The command loop fed the input's lines from memory, from a new game each
// time: protocol commands, moves, set-ups, take-backs, pondering, perft. The
// searches stay short: every poll finds input waiting, so a search stops at
// its first one (pondering reads the next line there instead), and the depth
// limit is cut to 3 before each line is handed over, also for perft. The
// board must be valid when the loop ends. "new" reads kelbook.pgn from the
// working directory, which fuzz/run.sh keeps empty.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "board/position.h"
#include "frontend/book.h"
#include "frontend/loop.h"
#include "platform/input.h"
#include "platform/clock.h"
#include "frontend/ponder.h"
#include "fuzz/fuzz_common.h"

using namespace kelvaris;
using kelvaris_fuzz::finding;
using kelvaris_fuzz::requireValid;

namespace {

constexpr int MAX_DEPTH = 3;
constexpr int MAX_LINES = 200;

const uint8_t* lines;
size_t inputSize, inputPos;
int linesGiven;

// As fgets reads: up to size - 1 characters, through the first line end.
bool nextLine(char* buf, int size) {
    if (sd > MAX_DEPTH) sd = MAX_DEPTH;
    if (inputPos >= inputSize || linesGiven == MAX_LINES) return false;
    linesGiven++;
    int n = 0;
    while (n < size - 1 && inputPos < inputSize) {
        const char c = static_cast<char>(lines[inputPos++]);
        buf[n++] = c;
        if (c == '\n') break;
    }
    buf[n] = 0;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kelvaris_fuzz::initEngine();
    lineSource = nextLine;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lines = data;
    inputSize = size;
    inputPos = 0;
    linesGiven = 0;
    // A new game with the start-up settings, as the process starts one.
    pondering = 0;
    pon = 0;
    irbuf[0] = 0;
    ttime = 30000;
    st = 0;
    mps = 0;
    base = 5;
    inc = 0;
    post = 1;
    ponder = 0;
    _readbook("kelbook.pgn");
    requireValid("after the new game");
    mainLoop("");
    requireValid("when the loop ends");
    if (pondering || pon) finding("the loop ended with a ponder move on the board");
    return 0;
}
