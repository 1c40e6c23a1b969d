// The positions the evaluation tests compare two ways of scoring on: every
// position up to a few plies below each perft suite position.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "movegen/generate.h"
#include "support/engine_setup.h"

namespace kelvaris_test {

template <class Visit>
void walkBelow(int depth, Visit& visit) {
    visit();
    if (depth == 0 || testing::Test::HasFatalFailure()) return;
    const int c = pos.onmove;
    Move list[MAX_MOVES];
    const int n = generateLegal(pos, c, list);
    for (int i = 0; i < n; i++) {
        doMove(pos, list[i], c);
        pos.onmove ^= 1;
        walkBelow(depth - 1, visit);
        pos.onmove ^= 1;
        undoMove(pos, list[i], c);
        if (testing::Test::HasFatalFailure()) return;
    }
}

// Sets up each position up to depth plies below every suite position on pos
// and runs visit() there, until a fatal failure. Returns the positions visited.
template <class Visit>
int walkSuite(int depth, Visit visit) {
    initEngineTables();
    std::ifstream in(std::string(KELVARIS_TEST_DATA) + "/perft/suite.epd");
    std::string line;
    int visited = 0;
    auto counted = [&] {
        visited++;
        visit();
    };
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.find(';') == std::string::npos) continue;
        const std::string fen = line.substr(0, line.find(';'));
        SCOPED_TRACE(fen);
        setPosition(fen);
        walkBelow(depth, counted);
        if (testing::Test::HasFatalFailure()) break;
    }
    return visited;
}

}  // namespace kelvaris_test
