// The opening book learnt from the engine's own past games.
#pragma once
#include "board/moves.h"

namespace kelvaris {

constexpr int BOOK_GAMES = 1024;
constexpr int BOOK_PLIES = 32;
constexpr int BOOK_UNUSED = 2;

extern Move bkmove[BOOK_GAMES * BOOK_PLIES];
extern int bkflag[BOOK_GAMES];
extern int bkcount[2];
extern int book;

// Learns the book from the named PGN file, then sets up a new game: start
// position, engine black, depth limit 32.
void _readbook(const char* name);
// Drops the games that no longer match after game move m.
void bookTrack(Move m);
// A book move for side in the current position, or 0 (and the book off).
Move bookProbe(int side);
// Stored move of game g at ply s; 0 past the end of the game.
Move bookSlot(int g, int s);

}  // namespace kelvaris
