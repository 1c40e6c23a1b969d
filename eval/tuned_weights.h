// The tuned evaluation's weights, {middle game, end game} in centipawns.
// A starting table of material alone, before the first fit.
#pragma once
#include "eval/tuned_terms.h"

namespace kelvaris {

inline constexpr Score tunedWeights[TERM_COUNT] = {
    {100, 100}, {300, 300}, {320, 320}, {500, 500}, {900, 900},
};

}  // namespace kelvaris
