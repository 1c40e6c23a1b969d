// What a score means for the result: the chances of a win, a draw and a
// loss, per mille, as the engine's own games showed them at each score and
// game ply (tools/wdl fits the model's numbers to those games, a model for
// each search).
#pragma once

#include "search/profile.h"

namespace kelvaris {

struct Wdl {
    int win, draw, loss;  // per mille, adding up to 1000
};

// For a score in centipawns from the side to move's point of view (a mate
// score is a certain win or loss), at game ply ply (0: white's first move),
// as the games of the search that gave the score showed it: the two
// searches' evaluations put different scores on the same chances.
Wdl wdlOf(int score, int ply, SearchProfile search);

}  // namespace kelvaris
