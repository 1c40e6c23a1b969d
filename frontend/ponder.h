// Thinking on the opponent's time.
#pragma once
#include "board/moves.h"

namespace kelvaris {

extern int pondering;  // a ponder search runs and no hit has come yet
extern Move pon;       // the guessed reply while it stands on the board

// Plays the expected reply so that the next search is a ponder search.
// 0 when pondering has begun, -1 when not.
int doponder(int side);

}  // namespace kelvaris
