// Builds the engine's tables once per test binary, and gives the tests one
// position to work on, helpers to set it up and to read the board.
#pragma once
#include <initializer_list>
#include <string>

#include "board/moves.h"
#include "search/thread.h"

using namespace kelvaris;

// The position the unit tests set up and play on. It is a search thread, so
// the search tests can search it as it stands.
extern SearchThread& pos;

// Fills every start-up table (keys, attacks, mobility) exactly once.
void initEngineTables();
// Sets up a FEN position on pos (a Chess960 one with chess960); fails the
// test if it is refused.
void setPosition(const std::string& fen, bool chess960 = false);
// Moves the record of p, just set up, to begin at ply index ply (of the side
// to move's parity), where a game that has run that long leaves it.
void startRecordAt(Position& p, int ply);
// Square index of a name such as "e4".
int sq(const char* name);
// The set of the named squares.
u64 squares(std::initializer_list<const char*> names);
// Coordinate text of a move, "e7e8q" style.
std::string moveText(Move m);
// A king move of two files: castling.
inline bool isCastling(Move m) { return PIECE(m) == KING && ((FROM(m) ^ TO(m)) & 3) == 2; }

// Everything a move or take-back may change, to compare bit for bit.
struct BoardSnapshot {
    u64 colorb[2];
    u64 pieceb[8];
    int kingpos[2];
    int onmove, flags, count;
    int32_t mat;
    u64 hashb;
    bool operator==(const BoardSnapshot& o) const;
};
BoardSnapshot snapshot(const Position& p = pos);
