// The opening book learnt from the engine's own past games: the games as
// read, and what a game in progress still has of them.
#pragma once
#include "board/moves.h"
#include "search/ordering.h"

namespace kelvaris {

constexpr int BOOK_GAMES = 1024;
constexpr int BOOK_PLIES = 32;
constexpr int BOOK_UNUSED = 2;

// Which stored games a game in progress still follows; it only shrinks as
// the game leaves them, so it is part of the game's state.
struct BookState {
    int bkflag[BOOK_GAMES];  // per game: the engine's colour in it, or BOOK_UNUSED
    int bkcount[2];          // games per colour
    int book;                // the book is in use
};

// The book as learnt from the file: the first moves of each game, and the
// state every new game from the start position begins with.
struct Book {
    Move bkmove[BOOK_GAMES * BOOK_PLIES];
    BookState fresh;
};

// Learns the book from the named PGN file (a regular file; anything else
// reads as none). The games are replayed on scratch, which is left in some
// position of them; each move ages ordering as a game move does.
void _readbook(Book& b, Position& scratch, Ordering& ordering, const char* name);
// Drops the games that no longer match after game move m, played at ply.
void bookTrack(BookState& s, const Book& b, Move m, int ply);
// A book move for side in position p, or 0 (and the book off from then on).
Move bookProbe(BookState& s, const Book& b, Position& p, int side);
// Stored move of game g at ply s; 0 past the end of the game.
Move bookSlot(const Book& b, int g, int s);

}  // namespace kelvaris
