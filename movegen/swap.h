// Static exchange evaluation of one capture.
#pragma once
#include "board/moves.h"

// Material the side playing capture m can secure on its target square.
int swap(Move m);
