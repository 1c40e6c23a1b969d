// kelvaris: an xboard and UCI chess engine on bitboards.
#include <csignal>
#include <cstdio>

#include "app/command_line.h"
#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/keys.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/output.h"
#include "search/pool.h"
#include "search/tt.h"
#include "uci/loop.h"
#include "xboard/loop.h"

using namespace kelvaris;

// The process's one game, book and settings, and the two front ends over
// them; the first line read decides which one runs.
static Game game;
static Book book;
static EngineSettings settings;
static XboardSession xboard(game, book, settings);
static UciSession uci(game, book, settings);
static char firstLine[INPUT_LINE_SIZE];

int main(int argc, char** argv) {
    startOutput();
    // Input is taken in from the first moment, so that "quit" and the end
    // of input are heard during the start-up's book reading too.
    startInputReader();
    // C makes stderr unbuffered, but the Windows runtime (as run under wine)
    // held the last line end of a message until the next write.
    std::setbuf(stderr, nullptr);
    std::signal(SIGINT, SIG_IGN);

    _init_bittables();
    _init_hashxor();
    clearTables();
    _init_attacks();
    newXboardGame(xboard);
    _init_mobility();
    applyCommandLine(xboard, argc, argv);
    // The first line chooses the protocol for good: "uci", or xboard, which
    // then reads that line as its first input.
    if (readLine(firstLine, true) != LINE_OK) firstLine[0] = 0;
    if (isUciLine(firstLine))
        uciLoop(uci);
    else
        mainLoop(xboard, firstLine);
    // The helper threads end before the process does.
    endBacking();
    setThreadCount(1);
    return 0;
}
