// The xboard protocol commands.
#pragma once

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

int protV2(char* line);

// The number at the start of text as "%d" reads it (blanks, a sign, digits),
// but clamped to the range of int where "%d" would overflow. Returns the text
// after it, or nullptr when no number is there (value is then untouched).
const char* scanInt(const char* text, int* value);

// "level MPS BASE INC": moves per control, base in minutes or
// minutes:seconds, increment in seconds with an optional fraction (as
// milliseconds). False, and nothing set, when the text is not of that form.
bool parseLevel(const char* text, int* movesPerControl, int* baseMinutes, int* incrementMs);

// "Error (reason): command", the command without its line end.
void printError(const char* reason, const char* command);

extern const char* const featureLine;
// The name and build tag the engine announces in either protocol.
extern const char* const engineName;

}  // namespace kelvaris
