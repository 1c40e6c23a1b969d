// Thinking on the opponent's time in xboard mode.
#pragma once
#include "xboard/session.h"

namespace kelvaris {

enum PonderStart : int { PONDER_STARTED = 0, PONDER_NOT_STARTED = -1 };

// Plays the expected reply so that the next search is a ponder search.
int doponder(XboardSession& s, int side);

}  // namespace kelvaris
