// Static exchange evaluation of one capture.
#pragma once
#include "board/moves.h"

namespace kelvaris {

// Material the side playing capture m can secure on its target square. The
// position is as before when it returns.
int swap(Position& p, Move m);

}  // namespace kelvaris
