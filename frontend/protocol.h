// The xboard protocol commands.
#pragma once

namespace kelvaris {

// Result of protV2 for a command that must wait until a ponder search has
// been taken back, because it changes or walks the game board.
constexpr int PROTO_AFTER_PONDER = -5;

// 0 handled, -1 no command, -2 quit, -3 new, -4 remove, -5 (see above).
int protV2(char* line);

// "Error (reason): command", the command without its line end.
void printError(const char* reason, const char* command);

extern const char* const featureLine;

}  // namespace kelvaris
