// Strictly legal move generation into per-ply lists.
#pragma once
#include "movegen/builders.h"

namespace kelvaris {

constexpr int MAX_PLY = 64;

// The generators leave the position as they found it; some take a man off
// the colour boards for a moment to test what it would expose.
int generateCheckEsc(Position& p, u64 ch, u64 allowed, int c, int k, Move* list, int* n);
void generateCaps(Position& p, u64 ch, int c, int k, u64 pin, Move* list, int* n);
void generateNonCaps(Position& p, u64 ch, int c, int k, u64 pin, Move* list, int* n);
// generateCaps then generateNonCaps, not in check: the same list in the same
// order, with each slider's attack set looked up once for both.
void generateAll(Position& p, int c, int k, u64 pin, Move* list, int* n);
// The lengths of the lists generateAll and generateCheckEsc would build.
int countAll(Position& p, int c, int k, u64 pin);
int countCheckEsc(Position& p, u64 ch, u64 allowed, int c, int k);
// Empties the list, fills it with side c's legal moves and returns their
// number. In check (ch not empty) all evasions come and the two flags are ignored.
int generate(Position& p, u64 ch, int c, Move* list, int* n, int caps, int noncaps);
// Every legal move of side c, in generation order, into list (MAX_MOVES words).
int generateLegal(Position& p, int c, Move* list);
// m is a legal move of side c here (0 never is).
bool isLegalMove(Position& p, Move m, int c);

}  // namespace kelvaris
