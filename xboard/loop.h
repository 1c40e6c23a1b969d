// The xboard command loop.
#pragma once
#include "xboard/session.h"

namespace kelvaris {

// What one step of the loop leaves for the next.
enum LoopStep : int {
    STEP_GO_ON,      // the game goes on: after the engine's move it may ponder
    STEP_READ,       // read the next line
    STEP_QUIT,
    STEP_NEW,
    STEP_REMOVE,
    STEP_GAME_OVER,  // a move read as input ended the game: the engine stops playing
};

// Reads one line (or takes the one left in irbuf) and acts on it as a
// command or a move of side.
LoopStep input(XboardSession& s, int side);
// A line that arrived during a search: nonzero when the search must stop.
int inputSearch(XboardSession& s);
// "quit" in xboard: a line that begins with it.
bool isQuitCommand(const char* line);
// Runs until "quit" or the end of input; firstLine (possibly empty, without
// its line end) is the first input.
void mainLoop(XboardSession& s, const char* firstLine);

}  // namespace kelvaris
