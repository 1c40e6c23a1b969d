// The position: the board, its packed state words and the record that make,
// take-back and the draw rules keep; and its set-up from FEN text.
#pragma once
#include <cstdint>
#include "board/bitboard.h"

namespace kelvaris {

constexpr int RECORD_SIZE = 1024;

// A castling as Chess960 plays it, fixed when the position is set up: the
// king goes to the g- or c-file and its rook beside it, to the f- or d-file,
// from wherever the two stand on their first rank. Its move word names the
// king's square and the rook's (see moves.h).
struct Castling {
    u64 empty;      // what must be empty: both paths, bar the king and the rook themselves
    u64 path;       // what the king crosses and lands on: none of it attacked
    uint32_t move;  // the move word; 0 when the position was set up without this right
    int rook;       // the rook's square
};

// Everything one board is: each search thread works on a copy of its own and
// the game keeps one, so it is copied and put back as one value.
struct Position {
    u64 colorb[2];   // squares of white (0) and black (1)
    u64 pieceb[8];   // squares of each piece code, both colours
    int kingpos[2];
    int onmove;      // the side to move in the game; the game record flips it
    int flags;       // bits 0-5 en-passant square, 0x40 K, 0x80 k, 0x100 Q, 0x200 q
    int count;       // ply index and halfmove counter, below
    int32_t mat;     // material balance, white's point of view
    u64 hashb;       // piece-square part of the key
    int setupPly;    // ply index of the last set-up: take-backs never go below it
    int labelPly;    // the game's ply, as the FEN's move number counts it, at ply index 0
    int chess960;    // castling as Chess960 plays it, by the rules in castle
    Castling castle[4];      // by right: white king side, black king side, white queen side, black queen side
    uint16_t crevoke[64];    // the flags a move from or onto each square leaves: a rook gone from home loses its right
    u64 rookKeys[16];        // by the rights held (flags >> 6): the keys of their rooks off the corners
    uint64_t mstack[RECORD_SIZE];  // undo records, by ply index
    u64 hstack[RECORD_SIZE];       // repetition keys, by ply index
};

extern const char* sfen;
extern const int pval[8];

constexpr int CASTLE_WK = 0x40, CASTLE_BK = 0x80, CASTLE_WQ = 0x100, CASTLE_BQ = 0x200;
constexpr int CASTLE_ALL = 0x3c0;
// The right 0x40 << i has the rules castle[i]: colour i & 1, king side for i < 2.
constexpr int CASTLE_RIGHTS = 4;
constexpr int EP_MASK = 63;

// The count word: the ply index in bits 0-9, the halfmove counter above.
constexpr int PLY_MASK = 0x3ff;
constexpr int HALFMOVE_SHIFT = 10;
constexpr int ONE_HALFMOVE = 1 << HALFMOVE_SHIFT;
// What every move adds: one ply and one halfmove.
constexpr int MOVE_STEP = 1 + ONE_HALFMOVE;
static_assert(MOVE_STEP == 0x401, "a ply and a halfmove");
static_assert(PLY_MASK + 1 == RECORD_SIZE, "the ply index addresses the record");

// Longest game record we accept, leaving room for a full-depth search above it.
constexpr int MAX_GAME_PLY = RECORD_SIZE - 1 - 64;

inline int plyIndex(const Position& p) { return p.count & PLY_MASK; }
// The ply the game is at by its move numbers: a label only, which the
// record's room does not depend on.
inline int gamePly(const Position& p) { return p.labelPly + plyIndex(p); }
inline int halfmoves(const Position& p) { return p.count >> HALFMOVE_SHIFT; }
inline u64 occupied(const Position& p) { return p.colorb[0] | p.colorb[1]; }

// Piece code on sq, tested pawn, knight, bishop, rook, queen, king; the
// en-passant marker 4 when no piece stands there (an empty en-passant target).
inline int identPiece(const Position& p, int sq) {
    const u64 b = BIT[sq];
    if (p.pieceb[PAWN] & b) return PAWN;
    if (p.pieceb[KNIGHT] & b) return KNIGHT;
    if (p.pieceb[BISHOP] & b) return BISHOP;
    if (p.pieceb[ROOK] & b) return ROOK;
    if (p.pieceb[QUEEN] & b) return QUEEN;
    if (p.pieceb[KING] & b) return KING;
    return ENP;
}

// Runs change on value; when it reports anything but 0 (a refusal), value is
// put back exactly as it was and the refusal is returned. Every command that
// may be refused changes its state through this, as one value.
template <class T, class Change>
int changeOrKeep(T& value, Change change) {
    const T before = value;
    const int r = change(value);
    if (r != 0) value = before;
    return r;
}

// How the rights of a FEN text are read and written. Standard: K, Q, k, q
// for the rooks in the corners, as normal chess has them (H, A, h and a read
// the same). Chess960, read: K and Q name the outermost rook on that side of
// the king (X-FEN), a file letter names the rook on that file (Shredder-FEN
// and X-FEN); written as X-FEN (a letter only where K or Q would name
// another rook) or as Shredder-FEN (file letters only).
enum FenCastling { FEN_STANDARD = 0, FEN_X = 1, FEN_SHREDDER = 2 };

// Result of reading a FEN text.
enum FenResult { FEN_OK = 0, FEN_MALFORMED = 1, FEN_UNPLAYABLE = 2 };

// A position as read from text, before it replaces the board.
struct FenBoard {
    int8_t piece[64];   // piece code, 0 empty
    int8_t colour[64];  // colour of the piece
    int side;
    int castling;       // rights as written, before dropping impossible ones
    int8_t rookFile[4]; // Chess960: the file of the rook of right 0x40 << i; -1: the outermost
    int epSquare;       // 0 for none
    int halfmove;
    int fullmove;
};

// Reads the text into *out; FEN_OK or FEN_MALFORMED. Never writes outside
// out. Well formed is: eight ranks of exactly eight squares (a digit for
// empty squares, never two digits in a row), a side of "w" or "b", then
// optionally the castling rights ("-", or K Q k q in that order, H A h a
// standing for the same; for Chess960 the letters of FenCastling in any
// order, at most one per side of each king), an en-passant field ("-" or a
// square), and the halfmove and fullmove counters as digits, of any length;
// nothing more.
int fenRead(const char* text, FenBoard* out, bool chess960 = false);
// Sets up the position from FEN text. On anything but FEN_OK the position is
// left as it was. Rights and en-passant squares the board cannot back are
// dropped; a halfmove counter above 100 counts as 100 (the fifty-move rule
// applies from there) and a fullmove number of 0 as 1. The move number is
// a label: the record starts at ply index 0 (white to move) or 1 whatever it
// says, so every position has the whole record to be played on. With
// chess960 the rights are read and played as Chess960 has them, for a king
// and rooks anywhere on their first rank.
int _parse_fen(Position& p, const char* text, bool chess960 = false);
// The FEN text of the position into out (at least FEN_TEXT_SIZE bytes);
// returns out. The rights of a Chess960 position are written in style (X-FEN
// when it is FEN_STANDARD); a standard one always has K Q k q.
constexpr int FEN_TEXT_SIZE = 100;
char* fenWrite(const Position& p, char* out, FenCastling style = FEN_X);

}  // namespace kelvaris
