// The one global position and its set-up from FEN text.
#pragma once
#include <cstdint>
#include "board/bitboard.h"

namespace kelvaris {

extern u64 colorb[2];
extern u64 pieceb[8];
extern int kingpos[2];
extern int onmove;
extern int flags;  // bits 0-5 en-passant square, 0x40 K, 0x80 k, 0x100 Q, 0x200 q
extern int count;  // bits 0-9 ply index, bits 10.. halfmove counter
extern int32_t mat;
extern u64 hashb;
extern const char* sfen;
extern const int pval[8];
// Ply index of the last set-up: take-backs never go below it.
extern int setupPly;

constexpr int CASTLE_WK = 0x40, CASTLE_BK = 0x80, CASTLE_WQ = 0x100, CASTLE_BQ = 0x200;
constexpr int CASTLE_ALL = 0x3c0;
constexpr int EP_MASK = 63;
constexpr int PLY_MASK = 0x3ff;

// Longest game record we accept, leaving room for a full-depth search above it.
constexpr int MAX_GAME_PLY = 1023 - 64;

inline int plyIndex() { return count & PLY_MASK; }
inline int halfmoves() { return count >> 10; }
inline u64 occupied() { return colorb[0] | colorb[1]; }

// Piece code on sq, tested pawn, knight, bishop, rook, queen, king; the
// en-passant marker 4 when no piece stands there (an empty en-passant target).
inline int identPiece(int sq) {
    const u64 b = BIT[sq];
    if (pieceb[PAWN] & b) return PAWN;
    if (pieceb[KNIGHT] & b) return KNIGHT;
    if (pieceb[BISHOP] & b) return BISHOP;
    if (pieceb[ROOK] & b) return ROOK;
    if (pieceb[QUEEN] & b) return QUEEN;
    if (pieceb[KING] & b) return KING;
    return ENP;
}

// Result of reading a FEN text.
enum FenResult { FEN_OK = 0, FEN_MALFORMED = 1, FEN_UNPLAYABLE = 2 };

// A position as read from text, before it replaces the board.
struct FenBoard {
    int8_t piece[64];   // piece code, 0 empty
    int8_t colour[64];  // colour of the piece
    int side;
    int castling;       // rights as written, before dropping impossible ones
    int epSquare;       // 0 for none
    int halfmove;
    int fullmove;
};

// Reads the text into *out; FEN_OK or FEN_MALFORMED. Never writes outside out.
int fenRead(const char* text, FenBoard* out);
// Sets up the position from FEN text. On anything but FEN_OK the position is
// left as it was. Rights and en-passant squares the board cannot back are dropped.
int _parse_fen(const char* text);

}  // namespace kelvaris
