// Counting the leaves of the legal move tree.
#pragma once
#include <cstdint>
#include "board/position.h"

namespace kelvaris {

constexpr int PERFT_MAX_DEPTH = 63;

// How a count hears that it must end: ask(context) is called now and then
// (about every million moves made or leaves counted, so many times a second
// at any depth from 2 on); when it returns true the count ends at once, with
// the board as it was, and stopped is set.
struct PerftPoll {
    bool (*ask)(void* context);
    void* context;
    bool stopped;
};

// Leaf count of side c's tree to depth d (1..63). With print set, one line per
// root move with its count, in generation order. With poll, the count may be
// ended early: then the total is only what was counted so far, and the root
// move being counted gets no line.
uint64_t perft(Position& p, int c, int d, int print, PerftPoll* poll = nullptr);

}  // namespace kelvaris
