// Static exchange evaluation of one capture.
#pragma once
#include "board/moves.h"

namespace kelvaris {

// Material the side playing capture m can secure on its target square.
int swap(Move m);

}  // namespace kelvaris
