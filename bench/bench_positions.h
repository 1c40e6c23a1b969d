// The search benchmark's positions and its runner, shared by the bench
// program and the test that guards its node-count signature.
//
// Every position is searched from a clean slate (transposition tables,
// killers, history and the previous principal variation cleared), so each
// count depends only on the position, the depth and the engine's code, not on
// the order of the positions or on what ran before. The caller builds the
// start-up tables first.
#pragma once
#include <cstdint>
#include <cstring>

#include "board/queries.h"
#include "platform/clock.h"
#include "search/iterate.h"
#include "search/tt.h"

namespace kelvaris_bench {

using namespace kelvaris;

struct BenchPosition {
    const char* name;
    const char* fen;
    int depth;  // iterations at full strength
};

// Opening, middlegames with and without castling rights, tactics, endgames
// with pawns, rooks and queens, both sides to move.
inline const BenchPosition kPositions[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 10},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 8},
    {"queens gambit", "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8", 9},
    {"sicilian", "r2q1rk1/1b1nbppp/p2ppn2/1p6/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 0 12", 9},
    {"mate in 3", "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", 8},
    {"open centre", "r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 0 1", 9},
    {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 8},
    {"rook ending", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 12},
    {"pawn ending", "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1", 24},
};
constexpr int kPositionCount = sizeof(kPositions) / sizeof(kPositions[0]);

struct BenchResult {
    uint64_t nodes;  // search and quiescence nodes, as the thinking line counts them
    uint64_t ms;
    int value;
    int depth;      // iterations completed
    bool aborted;   // the search was stopped (it never should be here)
    bool badFen;
};

// Everything a search remembers from an earlier one. The tables are the
// size the counts were taken with.
inline void clearSearchMemory(SearchThread& t) {
    if (hashSizeMb() != BENCH_HASH_MB) setHashSize(BENCH_HASH_MB);
    clearTables();
    std::memset(t.killer, 0, sizeof(t.killer));
    std::memset(t.history, 0, sizeof(t.history));
    std::memset(t.pv, 0, sizeof(t.pv));
    std::memset(t.pvlength, 0, sizeof(t.pvlength));
    std::memset(t.value, 0, sizeof(t.value));
}

// Iterative deepening as a game's search runs it, without a clock, a book,
// input or output.
inline BenchResult searchPosition(SearchThread& t, const char* fen, int depth,
                                  SearchProfile profile = SearchProfile::Classic) {
    BenchResult r{0, 0, 0, 0, false, false};
    if (_parse_fen(t, fen) != FEN_OK) {
        r.badFen = true;
        return r;
    }
    clearSearchMemory(t);
    newSearch(t);
    SearchLimits limits;
    limits.depth = depth;
    limits.profile = profile;
    limits.starttime = getTime();
    think(t, checkersOf(t, t.onmove), limits, nullptr, 0);
    r.ms = getTime() - limits.starttime;
    r.value = t.value[t.iter <= depth ? t.iter : depth];
    r.depth = t.iter <= depth ? t.iter : depth;
    r.nodes = t.nodes + t.qnodes;
    r.aborted = aborted(t);
    return r;
}

// depthCut is taken off every position's depth (at least 1 remains).
inline int benchDepth(const BenchPosition& p, int depthCut) {
    const int d = p.depth - depthCut;
    return d < 1 ? 1 : d;
}

}  // namespace kelvaris_bench
