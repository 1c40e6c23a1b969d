#include "xboard/ponder.h"

#include "game/adjudication.h"
#include "movegen/generate.h"
#include "search/pool.h"

namespace kelvaris {

Move expectedReply(Position& p, int side) {
    const SearchThread& t = mainThread();
    const Move guess = t.pvlength[0] > 1 ? t.pv[0][1] : 0;
    return guess && isLegalMove(p, guess, side) ? guess : 0;
}

PonderStart doponder(XboardSession& s, int side) {
    Position& p = s.game.pos;
    // A hit turns the ponder search into the real one, which then plays: the
    // record needs room for the guess and for the answer to it.
    s.pon = plyIndex(p) + 2 <= MAX_GAME_PLY ? expectedReply(p, side) : 0;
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
