#include "frontend/ponder.h"

#include "frontend/game.h"
#include "search/search.h"

namespace kelvaris {

int pondering;
Move pon;

int doponder(int side) {
    // The guess is the reply of the last principal variation, if it has one.
    // A hit turns the ponder search into the real one, which then plays: the
    // record needs room for the guess and for the answer to it.
    pon = pvlength[0] >= 2 && plyIndex() + 2 <= MAX_GAME_PLY ? retPVMove(side, 1) : 0;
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
