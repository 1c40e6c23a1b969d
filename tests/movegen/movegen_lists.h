// Running one generator on the current position and reading its list as text.
#pragma once
#include <string>
#include <vector>

#include "movegen/generate.h"
#include "support/engine_setup.h"

namespace movegen_lists {

enum Gen { CAPS, NONCAPS, FULL, EVASIONS };

// The list one generator appends for the side to move, and what it returned
// (the evasion generator's result; the list length for the others). Uses the
// last ply slot of pos, which nothing else in the tests touches.
struct Listed {
    std::vector<Move> moves;
    int result;
};

inline Listed runGen(Gen g) {
    const int c = pos.onmove, k = pos.kingpos[c];
    const u64 pin = pinnedPieces(pos, k, c ^ 1);
    Move* list = pos.movelist[MAX_PLY - 1];
    int n = 0, result = 0;
    switch (g) {
        case CAPS: generateCaps(pos, 0, c, k, pin, list, &n); break;
        case NONCAPS: generateNonCaps(pos, 0, c, k, pin, list, &n); break;
        case FULL:
            generateCaps(pos, 0, c, k, pin, list, &n);
            generateNonCaps(pos, 0, c, k, pin, list, &n);
            break;
        case EVASIONS: result = generateCheckEsc(pos, checkersOf(pos, c), ~pin, c, k, list, &n); break;
    }
    if (g != EVASIONS) result = n;
    return {std::vector<Move>(list, list + n), result};
}

inline std::vector<std::string> texts(const std::vector<Move>& moves) {
    std::vector<std::string> out;
    for (Move m : moves) out.push_back(moveText(m));
    return out;
}

// The legal move of the side to move with this coordinate text; 0 if none.
inline Move findMove(const std::string& text) {
    const Listed l = runGen(checkersOf(pos, pos.onmove) ? EVASIONS : FULL);
    for (Move m : l.moves)
        if (moveText(m) == text) return m;
    return 0;
}

}  // namespace movegen_lists
