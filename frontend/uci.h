// The UCI front end: the second protocol over the same board, book and search.
// The first line "uci" chooses it for the rest of the process.
#pragma once

namespace kelvaris {

// Longest UCI line, end mark included; a longer line is refused whole.
constexpr int UCI_LINE_SIZE = 1 << 16;

extern int ownBook;       // "OwnBook": play the learnt book's moves
extern int uciPonder;     // "Ponder": the GUI may start ponder searches
extern int moveOverhead;  // "Move Overhead": milliseconds kept back per move

// What a "position" line did. On anything but POSITION_SET the position is
// as it was before the line.
enum PositionResult : int {
    POSITION_SET = 0,
    POSITION_NO_BASE = 1,       // neither "startpos" nor "fen"
    POSITION_BAD_FEN = 2,       // a malformed or unplayable FEN
    POSITION_ILLEGAL_MOVE = 3,  // a move of the list is not legal where it stands
};

// The first line of the session chooses UCI.
bool isUciLine(const char* line);
// Takes the book as read at start-up as the state every new game starts from.
void uciStart();
// Sets up the position of a "position" line from the text after the word.
// Reports an error with one "info string" line. A line that continues the
// last one only plays its new moves.
int uciPosition(char* args);
// Answers "uci", then reads and carries out commands until "quit" or the
// end of input.
void uciLoop();

}  // namespace kelvaris
