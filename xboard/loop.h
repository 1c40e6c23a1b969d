// The xboard command loop.
#pragma once
#include "xboard/session.h"

namespace kelvaris {

// What one step of the loop reports: the protocol's signals pass through
// unchanged, and a GameResult above 0 from a move read as input ends the game.
enum LoopResult : int {
    LOOP_GO_ON = 0,
    LOOP_NOTHING = -1,
    LOOP_QUIT = -2,
    LOOP_NEW = -3,
    LOOP_REMOVE = -4,
};

// Reads one line (or takes the one left in irbuf) and acts on it as a
// command or a move of side.
int input(XboardSession& s, int side);
// A line that arrived during a search: nonzero when the search must stop.
int inputSearch(XboardSession& s);
// "quit" in xboard: a line that begins with it.
bool isQuitCommand(const char* line);
// Runs until "quit" or the end of input; firstLine (possibly empty, without
// its line end) is the first input.
void mainLoop(XboardSession& s, const char* firstLine);

}  // namespace kelvaris
