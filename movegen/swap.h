// Static exchange evaluation of one capture.
#pragma once
#include "board/moves.h"

namespace kelvaris {

// Material the side playing capture m can secure on its target square. The
// position is as before when it returns.
int swap(Position& p, Move m);

// What swap(p, m) gives for a move, without the exchange when no pawn,
// knight or slider of the opponent reaches the target once m has left its
// square: then nothing can take the piece, and the move wins its victim.
int swapIfReached(Position& p, Move m);

}  // namespace kelvaris
