// Thinking on the opponent's time in xboard mode.
#pragma once
#include "xboard/session.h"

namespace kelvaris {

enum PonderStart : int { PONDER_STARTED, PONDER_NOT_STARTED };

// The reply the engine expects of side in p: the second move of the last
// principal variation, when it is a legal move of side there; else 0.
Move expectedReply(Position& p, int side);
// Plays the expected reply so that the next search is a ponder search.
PonderStart doponder(XboardSession& s, int side);

}  // namespace kelvaris
