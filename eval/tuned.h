// The tuned evaluation: material, piece squares, mobility, pawn structure,
// passed pawns, king safety and piece terms, each weight fitted to game
// positions (tools/tune). It scores the whole position, material included.
#pragma once
#include "board/position.h"
#include "eval/pawn_cache.h"
#include "eval/tuned_terms.h"

namespace kelvaris {

// Static score of the position from side's point of view, material
// included: the search adds nothing to it. side is the side to move (it gets
// the tempo).
int evalTuned(const Position& p, int side);
// The same score, the pawns' terms taken from cache (or summed into it).
int evalTuned(const Position& p, int side, PawnCache& cache);

// How a position meets each term: White's count minus Black's, and what the
// blend of the two halves takes from the position.
struct EvalTrace {
    int16_t coef[TERM_COUNT];
    int phase;  // 0 (bare kings and pawns) to PHASE_FULL
    int scale;  // of the end-game half, out of SCALE_NORMAL
};

// The trace of the position as evalTuned(p, side) reads it.
void traceTuned(const Position& p, int side, EvalTrace* trace);

// Blends the two halves of a sum of weights from White's point of view, as
// evalTuned does.
inline int blendScore(int mg, int eg, int phase, int scale) {
    return (mg * phase + eg * scale / SCALE_NORMAL * (PHASE_FULL - phase)) / PHASE_FULL;
}

// What evalTuned(p, side) returns, computed from p's trace under another
// table of weights.
int scoreTrace(const EvalTrace& trace, const Score* weights, int side);

}  // namespace kelvaris
