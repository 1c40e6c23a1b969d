// Front-end settings and the command loop.
#pragma once
#include "platform/input.h"
#include "platform/clock.h"
#include "frontend/protocol.h"

namespace kelvaris {

extern int engine;  // side the engine plays, -1 none
extern int sd;      // depth limit
extern int ttime;   // engine's clock, centiseconds
extern int st;      // seconds per move, 0 off
extern int mps;     // moves per control, 0 whole game
extern int base;    // minutes; kept for the record
extern int inc;     // increment, milliseconds
extern int post;    // thinking output
extern int ponder;  // pondering allowed

constexpr int LINE_SIZE = 256;
constexpr int LINE_READ_LIMIT = 255;
extern char irbuf[LINE_SIZE];

// What one step of the loop reports. The protocol's signals pass through
// unchanged, and a GameResult above 0 from a move read as input ends the game.
enum LoopResult : int {
    LOOP_GO_ON = 0,
    LOOP_NOTHING = PROTO_NO_COMMAND,
    LOOP_QUIT = PROTO_QUIT,
    LOOP_NEW = PROTO_NEW,
    LOOP_REMOVE = PROTO_REMOVE,
};

// Reads one line into buf (at most 254 characters and the end mark).
// Returns false at the end of input.
bool readLine(char* buf);

int input(int side);
int inputSearch();
// The search's look at the input in xboard mode: a waiting line goes to
// inputSearch. Nonzero: the search must stop.
int xboardInput();

// Applies the "-sd" command line.
void applyCommandLine(int argc, char** argv);
// Runs until "quit" or the end of input; firstLine (possibly empty) is the
// first input.
void mainLoop(const char* firstLine);

}  // namespace kelvaris
