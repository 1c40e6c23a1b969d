// Independent checks for the board tests: the position's invariants recomputed
// from scratch, and slow coordinate-stepping attack sets to hold the tables to.
#pragma once
#include <gtest/gtest.h>

#include <sstream>

#include "board/keys.h"
#include "board/position.h"

namespace board_check {

using namespace kelvaris;

// The piece-square part of the key, XORed together from the boards.
inline u64 scratchHash() {
    u64 h = 0;
    for (int code = 1; code < 8; code++)
        for (int c = 0; c < 2; c++) {
            u64 b = pieceb[code] & colorb[c];
            while (b) h ^= pieceKey(code, c, pullLsb(&b));
        }
    return h;
}

inline int scratchMaterial() {
    int m = 0;
    for (int code = 1; code < 8; code++) {
        m += pval[code] * bitcnt(pieceb[code] & colorb[WHITE]);
        m -= pval[code] * bitcnt(pieceb[code] & colorb[BLACK]);
    }
    return m;
}

// Colour boards disjoint and covering the piece boards exactly once each,
// one king per side on kingpos, material and key as a fresh count gives them,
// castling rights only with king and rook at home, an en-passant square only
// behind a pawn that can just have double-stepped.
inline ::testing::AssertionResult positionIsConsistent() {
    std::ostringstream err;
    if (colorb[0] & colorb[1]) err << "colour boards overlap; ";
    u64 all = 0;
    for (int code = 0; code < 8; code++) {
        if (all & pieceb[code]) err << "piece board " << code << " overlaps another; ";
        all |= pieceb[code];
    }
    if (all != (colorb[0] | colorb[1])) err << "piece boards do not cover the colour boards; ";
    if (pieceb[NONE] || pieceb[ENP]) err << "piece board 0 or 4 in use; ";
    for (int c = 0; c < 2; c++) {
        const u64 k = pieceb[KING] & colorb[c];
        if (bitcnt(k) != 1 || k != BIT[kingpos[c] & 63]) err << "king of colour " << c << " not at kingpos; ";
    }
    if (mat != scratchMaterial()) err << "mat " << mat << " but pieces sum to " << scratchMaterial() << "; ";
    if (hashb != scratchHash()) err << "hashb differs from the board's key; ";
    auto has = [](int s, int code, int c) { return (pieceb[code] & colorb[c] & BIT[s]) != 0; };
    if ((flags & CASTLE_WK) && !(has(4, KING, WHITE) && has(7, ROOK, WHITE))) err << "K right without K/R; ";
    if ((flags & CASTLE_WQ) && !(has(4, KING, WHITE) && has(0, ROOK, WHITE))) err << "Q right without K/R; ";
    if ((flags & CASTLE_BK) && !(has(60, KING, BLACK) && has(63, ROOK, BLACK))) err << "k right without k/r; ";
    if ((flags & CASTLE_BQ) && !(has(60, KING, BLACK) && has(56, ROOK, BLACK))) err << "q right without k/r; ";
    if (flags & ~0x3ff) err << "flags above bit 9; ";
    const int ep = flags & EP_MASK;
    if (ep) {
        const bool white = rankOf(ep) == 2, black = rankOf(ep) == 5;
        if (!white && !black) err << "en-passant square " << ep << " on a wrong rank; ";
        else if (white && !has(ep + 8, PAWN, WHITE)) err << "en-passant square without white pawn; ";
        else if (black && !has(ep - 8, PAWN, BLACK)) err << "en-passant square without black pawn; ";
    }
    const std::string s = err.str();
    if (s.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << s;
}

// Attack set of a slider on s stepping (df, dr) until and including the first
// occupied square; *second gets the next occupied square behind it.
inline u64 slide(int s, u64 occ, int df, int dr, u64* second = nullptr) {
    u64 attacks = 0;
    int f = fileOf(s) + df, r = rankOf(s) + dr;
    bool blocked = false;
    for (; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
        const u64 b = 1ULL << (8 * r + f);
        if (!blocked) {
            attacks |= b;
            blocked = (occ & b) != 0;
        } else if (occ & b) {
            if (second) *second |= b;
            break;
        }
    }
    return attacks;
}

// The two directions of each line type: rank, file, a1-h8, h1-a8.
constexpr int LINE_DIRS[4][2][2] = {
    {{1, 0}, {-1, 0}}, {{0, 1}, {0, -1}}, {{1, 1}, {-1, -1}}, {{-1, 1}, {1, -1}}};

inline u64 lineAttacks(int line, int s, u64 occ, u64* second = nullptr) {
    return slide(s, occ, LINE_DIRS[line][0][0], LINE_DIRS[line][0][1], second) |
           slide(s, occ, LINE_DIRS[line][1][0], LINE_DIRS[line][1][1], second);
}

// Every square of the line through s, s included.
inline u64 lineMask(int line, int s) { return lineAttacks(line, s, 0) | BIT[s]; }

// Leaper targets by coordinates.
inline u64 leaps(int s, const int (*d)[2], int n) {
    u64 b = 0;
    for (int i = 0; i < n; i++) {
        const int f = fileOf(s) + d[i][0], r = rankOf(s) + d[i][1];
        if (f >= 0 && f < 8 && r >= 0 && r < 8) b |= 1ULL << (8 * r + f);
    }
    return b;
}
constexpr int KNIGHT_D[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int KING_D[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

}  // namespace board_check
