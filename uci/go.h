// The "go" command: its line read into the search's limits, and the search.
#pragma once
#include "uci/session.h"

namespace kelvaris {

// What a "go" line asks for.
struct GoRequest {
    SearchLimits limits;
    bool infinite = false;  // the move only on "stop"
    bool ponder = false;    // a ponder search: the move only on "stop" or after "ponderhit"
};

// Reads the text after "go" for side to move in p: depth, nodes, mate,
// movetime, the side's clock, increment and movestogo (movetime first, then
// the clock; with neither for the side to move, and no other limit, the
// search runs until "stop" as with "infinite"), infinite, ponder,
// searchmoves. Numbers of any size are read saturating. Refusals are reported
// with one "info string" line each.
GoRequest parseGo(char* args, Position& p, int moveOverhead);

// "nodes N nps N hashfull N time MS" of the search under way, started at goTime.
void printProgress(uint64_t goTime);

// Runs a "go" line: the search, its info lines, then one bestmove. A "go"
// that a "stop" has already ended (stopped), or one that would wait for
// "stop" when the line that ends its turn already waits (turnOver),
// searches one iteration and gives its move at once.
void go(UciSession& u, char* args, bool stopped = false, bool turnOver = false);

}  // namespace kelvaris
