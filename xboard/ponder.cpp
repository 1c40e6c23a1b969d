#include "xboard/ponder.h"

#include "game/adjudication.h"
#include "movegen/generate.h"
#include "search/pool.h"

namespace kelvaris {

int doponder(XboardSession& s, int side) {
    Position& p = s.game.pos;
    // The guess is the second move of the last principal variation; the line
    // keeps it even when an aborted iteration has cut its length. A hit
    // turns the ponder search into the real one, which then plays: the record
    // needs room for the guess and for the answer to it.
    const Move guess = mainThread().pv[0][1];
    s.pon = plyIndex(p) + 2 <= MAX_GAME_PLY && isLegalMove(p, guess, side) ? guess : 0;
    if (s.pon) {
        s.pondering = 1;
        if (execMove(s, s.pon) != GAME_ON) {
            s.pondering = 0;
            takeBackPlies(s.game, 1);
            s.pon = 0;
        }
    }
    return s.pondering ? PONDER_STARTED : PONDER_NOT_STARTED;
}

}  // namespace kelvaris
