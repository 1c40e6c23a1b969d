// Thinking on the opponent's time.
#pragma once
#include "board/moves.h"

namespace kelvaris {

extern int pondering;  // a ponder search runs and no hit has come yet
extern Move pon;       // the guessed reply while it stands on the board

enum PonderStart : int { PONDER_STARTED = 0, PONDER_NOT_STARTED = -1 };

// Plays the expected reply so that the next search is a ponder search.
int doponder(int side);

}  // namespace kelvaris
