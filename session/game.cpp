/*
 * Starts a game, plays its moves and takes them back, updating position, book state and ordering
 * memory together.
 */
#include "session/game.h"

#include "game/record.h"

namespace kelvaris {

void newGame(Game& g, const Book& b) {
    _parse_fen(g.pos, sfen);
    g.book = b.fresh;
    g.learnt = &b;
    g.line.base[0] = 0;
    g.line.movesLength = 0;
}

void playGameMove(Game& g, Move m) {
    playMove(g.pos, m);
    if (g.book.book) bookTrack(g.book, *g.learnt, m, plyIndex(g.pos) - 1);
    ageOrdering(g.ordering);
}

int takeBackPlies(Game& g, int n) {
    return changeOrKeep(g, [n](Game& h) {
        // Tests all n plies before the first undo, so no refusal comes halfway.
        if (!canUndo(h.pos, n)) return 1;
        for (int i = 0; i < n; i++) undo(h.pos);
        return 0;
    });
}

}  // namespace kelvaris
