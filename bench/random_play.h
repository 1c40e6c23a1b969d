// The benchmarks' random play: numbers that are the same on every platform
// (a seed stands for the same positions everywhere), and a random legal move
// played with them.
#pragma once
#include <cstdint>

#include "board/moves.h"
#include "movegen/generate.h"

struct RandomPlay {
    uint64_t state = 1;

    // A number in [0, n).
    uint32_t below(uint32_t n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 33) % n;
    }

    // Plays a random legal move of the side to move; false when it has none.
    bool playMove(kelvaris::Position& p) {
        kelvaris::Move list[kelvaris::MAX_MOVES];
        const int n = kelvaris::generateLegal(p, p.onmove, list);
        if (n == 0) return false;
        kelvaris::doMove(p, list[below(static_cast<uint32_t>(n))], p.onmove);
        p.onmove ^= 1;
        return true;
    }
};
