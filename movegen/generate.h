// Strictly legal move generation into per-ply lists.
#pragma once
#include "movegen/builders.h"

namespace kelvaris {

constexpr int MAX_PLY = 64;

extern Move movelist[MAX_PLY][MAX_MOVES];
extern int movenum[MAX_PLY];

int generateCheckEsc(u64 ch, u64 allowed, int c, int k, Move* list, int* n);
void generateCaps(u64 ch, int c, int k, u64 pin, Move* list, int* n);
void generateNonCaps(u64 ch, int c, int k, u64 pin, Move* list, int* n);
// generateCaps then generateNonCaps, not in check: the same list in the same
// order, with each slider's attack set looked up once for both.
void generateAll(int c, int k, u64 pin, Move* list, int* n);
// The lengths of the lists generateAll and generateCheckEsc would build.
int countAll(int c, int k, u64 pin);
int countCheckEsc(u64 ch, u64 allowed, int c, int k);
// Fills slot ply with side c's legal moves and returns their number. In check
// (ch not empty) all evasions come and the two flags are ignored.
int generate(u64 ch, int c, int ply, int caps, int noncaps);
// m is a legal move of side c here (0 never is). Fills ply slot 0.
bool isLegalMove(Move m, int c);

}  // namespace kelvaris
