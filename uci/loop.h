// The UCI front end: the second protocol over the same game, book and search.
// The first line "uci" chooses it for the rest of the process.
#pragma once
#include "uci/session.h"

namespace kelvaris {

// The first line of the session chooses UCI.
bool isUciLine(const char* line);
// Answers "uci", then reads and carries out commands until "quit" or the
// end of input.
void uciLoop(UciSession& u);

}  // namespace kelvaris
