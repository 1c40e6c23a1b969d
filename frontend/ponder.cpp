#include "frontend/ponder.h"

#include "frontend/game.h"
#include "search/search.h"

namespace kelvaris {

int pondering;
Move pon;

int doponder(int side) {
    // The guess is the second move of the last principal variation; pv[0]
    // keeps it even when an aborted iteration has reset pvlength[0]. A hit
    // turns the ponder search into the real one, which then plays: the record
    // needs room for the guess and for the answer to it.
    pon = plyIndex() + 2 <= MAX_GAME_PLY ? retPVMove(side, 1) : 0;
    if (pon) {
        pondering = 1;
        if (execMove(pon) != GAME_ON) {
            pondering = 0;
            undo();
            pon = 0;
        }
    }
    return pondering ? PONDER_STARTED : PONDER_NOT_STARTED;
}

}  // namespace kelvaris
