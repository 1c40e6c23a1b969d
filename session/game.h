// One game as either front end keeps it: the position with its record, the
// book games it still follows, the ordering memory the search carries from
// move to move, and the text the position came from. A command that may be
// refused changes it through changeGame, which puts it back whole.
#pragma once
#include <cstddef>
#include "book/book.h"
#include "platform/input.h"
#include "search/ordering.h"

namespace kelvaris {

// How the position came about as UCI sends it: the base ("startpos" or a
// FEN) and the moves played from it, each followed by one blank. Empty base:
// no line has set the position since the game began.
struct GameLine {
    static constexpr size_t BASE_SIZE = 256;
    char base[BASE_SIZE];
    char moves[INPUT_LINE_SIZE];
    size_t movesLength;
};

struct Game {
    Position pos;
    Ordering ordering;
    BookState book;
    GameLine line;
    const Book* learnt;  // the book games book refers to
};

// A new game from the start position with the book b as it was learnt; the
// ordering memory carries over, as between the moves of one game.
void newGame(Game& g, const Book& b);
// Plays a game move of the side to move: the record, the book games that
// still match it, and the ordering memory aged as every game move ages it.
void playGameMove(Game& g, Move m);
// Takes back the last n plies, each as "undo" does; refused (1), with
// nothing changed, when fewer have been played since the position was set up.
int takeBackPlies(Game& g, int n);

}  // namespace kelvaris
