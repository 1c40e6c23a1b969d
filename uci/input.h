// Lines that arrive while the engine searches or waits to give its move.
// "isready", "stop" and "ponderhit" take effect at once, whatever waits
// before them; the other commands wait in the input for the end of the
// search, in their order. "quit" and the end of input cut short the search
// and everything still to be done before them: each "go" among it is still
// answered with its bestmove.
#pragma once
#include "uci/session.h"

namespace kelvaris {

// The commands of the protocol, by their word.
enum UciCommand {
    CMD_NONE,
    CMD_UCI,
    CMD_DEBUG,
    CMD_ISREADY,
    CMD_SETOPTION,
    CMD_REGISTER,
    CMD_UCINEWGAME,
    CMD_POSITION,
    CMD_GO,
    CMD_STOP,
    CMD_PONDERHIT,
    CMD_QUIT,
};

// The first known command word of the line and the text after it. Unknown
// words before it are skipped, as the protocol asks; the line is not changed.
UciCommand commandOf(char* text, char** args);

// "quit" in UCI: the command word of the line is quit.
bool isQuitLine(const char* line);

// Waits, without using the processor, for the line that releases the move of
// an analysis or ponder search that has ended by itself: "stop", "quit" or
// the end of input, "ponderhit" after "go ponder", or a command that ends
// the turn ("position", "go", "ucinewgame"; it waits for its turn).
void waitForRelease(UciSession& u, SearchLimits& limits);

// The look at the input while "go perft" counts: the lines that have
// arrived, taken as during a search; true when the count must end ("stop",
// "quit" or the end of input).
bool countMustEnd(UciSession& u);

}  // namespace kelvaris
