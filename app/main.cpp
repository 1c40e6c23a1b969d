// kelvaris: an xboard and UCI chess engine on bitboards.
#include <csignal>
#include <cstdio>

#include "app/command_line.h"
#include "platform/debug_log.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/output.h"
#include "search/pool.h"
#include "search/startup.h"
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

    _init_engine();
    // The options before the book: one of them names its file.
    const CommandLine commandLine = readCommandLine(xboard, argc, argv);
    if (commandLine.help || commandLine.version) {
        if (commandLine.help)
            printUsage();
        else
            printVersion();
        flushOutput();
        return 0;
    }
    newXboardGame(xboard);
    applySetUp(xboard, commandLine);
    // The first line chooses the protocol for good: "uci", or xboard, which
    // then reads that line as its first input.
    if (readLine(firstLine, true) != LINE_OK) firstLine[0] = 0;
    if (isUciLine(firstLine))
        uciLoop(uci);
    else
        mainLoop(xboard, firstLine);
    // The helper threads end before the process does, and the log's last lines reach it.
    endBacking();
    setThreadCount(1);
    endDebugLog();
    return 0;
}
