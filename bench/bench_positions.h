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
#include "eval/eval.h"
#include "platform/clock.h"
#include "frontend/ponder.h"
#include "search/iterate.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/search.h"
#include "search/tt.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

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

// While it runs, standard input is an empty pipe: the search polls input
// every 65536 nodes and a closed or redirected input would count as a
// waiting line and stop it.
class QuietInput {
public:
    QuietInput() {
#if defined(_WIN32)
        saved_ = _dup(0);
        if (_pipe(fds_, 256, _O_BINARY) == 0) _dup2(fds_[0], 0);
#else
        saved_ = dup(0);
        if (pipe(fds_) == 0) dup2(fds_[0], 0);
#endif
    }
    ~QuietInput() {
#if defined(_WIN32)
        if (saved_ >= 0) {
            _dup2(saved_, 0);
            _close(saved_);
        }
        if (fds_[0] >= 0) {
            _close(fds_[0]);
            _close(fds_[1]);
        }
#else
        if (saved_ >= 0) {
            dup2(saved_, 0);
            close(saved_);
        }
        if (fds_[0] >= 0) {
            close(fds_[0]);
            close(fds_[1]);
        }
#endif
    }
    QuietInput(const QuietInput&) = delete;
    QuietInput& operator=(const QuietInput&) = delete;

private:
    int saved_ = -1;
    int fds_[2] = {-1, -1};
};

// Everything a search remembers from an earlier one.
inline void clearSearchMemory() {
    clearTables();
    std::memset(killer, 0, sizeof(killer));
    std::memset(history, 0, sizeof(history));
    std::memset(pv, 0, sizeof(pv));
    std::memset(pvlength, 0, sizeof(pvlength));
    std::memset(value, 0, sizeof(value));
}

// Iterative deepening as calc runs it, without a clock, a book or output.
inline BenchResult searchPosition(const char* fen, int depth) {
    BenchResult r{0, 0, 0, 0, false, false};
    if (_parse_fen(fen) != FEN_OK) {
        r.badFen = true;
        return r;
    }
    clearSearchMemory();
    QuietInput quiet;
    pondering = 0;
    sabort = 0;
    nodes = qnodes = 0;
    eval1 = 0;
    searchtime = maxtime = ~0ULL >> 1;
    const u64 ch = checkersOf(onmove);
    starttime = getTime();
    for (iter = 1; iter <= depth; iter++) {
        noabort = 0;
        value[iter] = search(ch, onmove, iter, 0, -INF, INF, 1, 0);
        if (sabort) break;
        r.value = value[iter];
        r.depth = iter;
        if (iter >= 32000 - value[iter]) break;  // a mate for the side to move
    }
    r.ms = getTime() - starttime;
    r.nodes = nodes + qnodes;
    r.aborted = sabort != 0;
    return r;
}

// depthCut is taken off every position's depth (at least 1 remains).
inline int benchDepth(const BenchPosition& p, int depthCut) {
    const int d = p.depth - depthCut;
    return d < 1 ? 1 : d;
}

}  // namespace kelvaris_bench
