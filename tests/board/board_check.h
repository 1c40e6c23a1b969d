// Checks for the board tests: the position's invariants through the engine's
// validator, and slow coordinate-stepping attack sets to hold the tables to.
#pragma once
#include <gtest/gtest.h>

#include "board/keys.h"
#include "board/position.h"
#include "board/validate.h"
#include "support/engine_setup.h"

namespace board_check {

using namespace kelvaris;

// The piece-square part of the key, XORed together from the boards.
inline u64 scratchHash(const Position& p = pos) { return hashFromScratch(p); }

// The engine's own validator (colour and piece boards, kings, material, key,
// castling rights, en-passant square, halfmove counter) as a test assertion.
inline ::testing::AssertionResult positionIsConsistent(const Position& p = pos) {
    const char* problem = positionProblem(p);
    if (!problem) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problem;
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
