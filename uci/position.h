// The "position" command.
#pragma once
#include "uci/session.h"

namespace kelvaris {

// What a "position" line did. On anything but POSITION_SET the game is as it
// was before the line, its record, book state and line included.
enum PositionResult : int {
    POSITION_SET = 0,
    POSITION_NO_BASE = 1,       // neither "startpos" nor "fen"
    POSITION_BAD_FEN = 2,       // a malformed or unplayable FEN
    POSITION_ILLEGAL_MOVE = 3,  // a move of the list is not legal where it stands, or no UCI move
    POSITION_CUT_SHORT = 4,     // "quit" or the end of input came during a long replay (nothing said)
};

// Sets up the position of a "position" line from the text after the word.
// Reports an error with one "info string" line. A line that repeats the
// game on the board and adds moves (as GUIs send before every move) plays
// only the new moves; any other line is played from its base.
int uciPosition(UciSession& u, char* args);

}  // namespace kelvaris
