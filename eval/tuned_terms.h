// The terms of the tuned evaluation: where each one sits in its weight table,
// and the table itself. Every weight is a pair, middle game and end game; a
// position's score blends the two sums by its phase.
#pragma once
#include <cstdint>

namespace kelvaris {

struct Score {
    int16_t mg, eg;
};

// Piece kinds of the tables, in value order (the piece codes are not).
constexpr int TP_PAWN = 0, TP_KNIGHT = 1, TP_BISHOP = 2, TP_ROOK = 3, TP_QUEEN = 4, TP_KING = 5;

constexpr int KING_ATTACK_SIZE = 40;  // attack units on the enemy king zone, the last one open-ended

// Offsets of the blocks. Squares are seen from the side that owns the piece
// (its first rank is rank 1); ranks are counted from 0 on that side.
enum TunedTerm : int {
    T_MATERIAL = 0,                         // pawn, knight, bishop, rook, queen
    T_PST = T_MATERIAL + 5,                 // piece kind x 64 squares
    T_MOB_KNIGHT = T_PST + 6 * 64,          // by reachable squares, 0..8
    T_MOB_BISHOP = T_MOB_KNIGHT + 9,        // 0..13
    T_MOB_ROOK = T_MOB_BISHOP + 14,         // 0..14
    T_MOB_QUEEN = T_MOB_ROOK + 15,          // 0..27
    T_PAWN_DOUBLED = T_MOB_QUEEN + 28,      // an own pawn in front on the file
    T_PAWN_ISOLATED,                        // no own pawn on the neighbouring files
    T_PAWN_BACKWARD,                        // none beside or behind, and its stop square under pawn attack
    T_PAWN_CONNECTED,                       // by rank: beside an own pawn or protected by one
    T_PASSED = T_PAWN_CONNECTED + 8,        // by rank
    T_PASSED_FREE = T_PASSED + 8,           // by rank: its stop square is empty
    T_PASSED_OWN_KING = T_PASSED_FREE + 8,  // by the own king's distance to the stop square, weighted by rank
    T_PASSED_ENEMY_KING = T_PASSED_OWN_KING + 8,
    T_SHIELD_NEAR = T_PASSED_ENEMY_KING + 8,  // own pawns one rank in front of the king, its file and the next
    T_SHIELD_FAR,                           // two ranks in front
    T_KING_OPEN_FILE,                       // no own pawn on the king's file
    T_KING_ATTACK,                          // by the attack units of the side's pieces on the enemy king zone
    T_BISHOP_PAIR = T_KING_ATTACK + KING_ATTACK_SIZE,
    T_ROOK_OPEN,                            // no pawn on the rook's file
    T_ROOK_SEMI_OPEN,                       // no own pawn on it
    T_KNIGHT_OUTPOST,                       // ranks 4-6, protected by a pawn, no enemy pawn can chase it
    T_BISHOP_OUTPOST,
    T_THREAT_BY_PAWN,                       // enemy knight, bishop, rook, queen under pawn attack
    T_THREAT_BY_MINOR = T_THREAT_BY_PAWN + 4,  // enemy rook, queen attacked by a knight or bishop
    T_THREAT_BY_ROOK = T_THREAT_BY_MINOR + 2,  // enemy queen attacked by a rook
    T_TEMPO,                                // the side to move
    TERM_COUNT
};

// Phase: knight and bishop 1, rook 2, queen 4; 24 or more is a full middle game.
constexpr int PHASE_FULL = 24;
// End-game halves are scaled by n / SCALE_NORMAL in drawish material.
constexpr int SCALE_NORMAL = 64;

}  // namespace kelvaris
