// Move text in (coordinate and short algebraic) and out (coordinate).
#pragma once
#include "board/moves.h"

namespace kelvaris {

// With m = 0: the legal move of side that text means, 0 if none fits, -1 if
// the text is no move. With m given: m if the text fits it, else 0 or -1.
// Castling texts are rewritten in place ("O-O" becomes "Kg1" and so on),
// except in a Chess960 position, where "O-O" and "O-O-O" name its castlings.
int parseMove(Position& p, char* text, int side, Move m);
// A move as UCI writes it and nothing else: from and to square, and the
// promotion piece in lower case ("e2e4", "e7e8q"; castling as the king's
// move). The legal move of side it names, else 0.
Move parseCoordinate(Position& p, const char* text, int side);
// Coordinate text of m ("e2e4", "e7e8q") into out, at least 6 bytes; returns
// out. A Chess960 castling is the king's square and its rook's ("e1h1"), as
// UCI has it.
char* moveText(Move m, char* out);
// The text of m as xboard reads it, into out (at least 6 bytes): the
// coordinate text, but "O-O" and "O-O-O" for a Chess960 castling.
char* xboardMoveText(Move m, char* out);
// Prints m as xboardMoveText writes it.
void displaym(Move m);

}  // namespace kelvaris
