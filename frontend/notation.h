// Move text in (coordinate and short algebraic) and out (coordinate).
#pragma once
#include "board/moves.h"

namespace kelvaris {

// With m = 0: the legal move of side that text means, 0 if none fits, -1 if
// the text is no move. With m given: m if the text fits it, else 0 or -1.
// Castling texts are rewritten in place ("O-O" becomes "Kg1" and so on).
int parseMove(char* text, int side, Move m);
int ismove(Move m, int target, int origin, int piece, int promotion, char hint);
void displaym(Move m);
void displaypv();

}  // namespace kelvaris
