// The xboard protocol commands.
#pragma once
#include "xboard/session.h"

namespace kelvaris {

// What protV2 made of a line. The loop acts on quit, new and remove itself.
// PROTO_AFTER_PONDER: a command that changes or walks the game board arrived
// during a ponder search; it waits until the guess has been taken back.
enum ProtoResult : int {
    PROTO_DONE = 0,
    PROTO_NO_COMMAND = -1,
    PROTO_QUIT = -2,
    PROTO_NEW = -3,
    PROTO_REMOVE = -4,
    PROTO_AFTER_PONDER = -5,
};

// Carries out line (as read, with its line end) if it is a command.
int protV2(XboardSession& s, char* line);

// "level MPS BASE INC": moves per control, base in minutes or
// minutes:seconds, increment in seconds with an optional fraction (as
// milliseconds). False, and nothing set, when the text is not of that form.
bool parseLevel(const char* text, int* movesPerControl, int* baseMinutes, int* incrementMs);

}  // namespace kelvaris
