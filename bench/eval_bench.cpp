// Evaluation speed: the classic evaluation (with material added, as the
// search scores a leaf) against the tuned one, over the positions two plies
// below each bench position.
//
//   eval_bench [ROUNDS]   (each evaluation is timed five times over ROUNDS passes; the best counts)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_positions.h"
#include "eval/eval.h"
#include "eval/tuned.h"
#include "movegen/generate.h"
#include "search/startup.h"

using namespace kelvaris;

// The boards to score, without their game records.
struct Board {
    u64 colorb[2], pieceb[8];
    int kingpos[2], onmove, mat;
};

static void collect(Position& p, int depth, std::vector<Board>* out) {
    out->push_back({{p.colorb[0], p.colorb[1]},
                    {p.pieceb[0], p.pieceb[1], p.pieceb[2], p.pieceb[3], p.pieceb[4], p.pieceb[5], p.pieceb[6], p.pieceb[7]},
                    {p.kingpos[0], p.kingpos[1]},
                    p.onmove,
                    p.mat});
    if (depth == 0) return;
    Move list[MAX_MOVES];
    const int c = p.onmove, n = generateLegal(p, c, list);
    for (int i = 0; i < n; i++) {
        doMove(p, list[i], c);
        p.onmove ^= 1;
        collect(p, depth - 1, out);
        p.onmove ^= 1;
        undoMove(p, list[i], c);
    }
}

template <class Score>
static double perSecond(const std::vector<Board>& boards, Position& p, int rounds, Score score, long long* sum) {
    const auto start = std::chrono::steady_clock::now();
    long long s = 0;
    for (int r = 0; r < rounds; r++)
        for (const Board& b : boards) {
            for (int i = 0; i < 2; i++) {
                p.colorb[i] = b.colorb[i];
                p.kingpos[i] = b.kingpos[i];
            }
            for (int i = 0; i < 8; i++) p.pieceb[i] = b.pieceb[i];
            p.mat = b.mat;
            s += score(p, b.onmove);
        }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *sum = s;
    return boards.size() * double(rounds) / secs;
}

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    _init_engine();
    static Position p;
    std::vector<Board> boards;
    for (const auto& b : kelvaris_bench::kPositions) {
        if (_parse_fen(p, b.fen) == FEN_OK) collect(p, 2, &boards);
    }
    long long a = 0, b = 0;
    auto classicScore = [](const Position& q, int side) { return eval(q, side) + (side == WHITE ? q.mat : -q.mat); };
    auto tunedScore = [](const Position& q, int side) { return evalTuned(q, side); };
    // Turn about, and the best of five of each: other work on the machine
    // only ever slows a run down.
    double classic = 0, tuned = 0;
    for (int i = 0; i < 5; i++) {
        const double c = perSecond(boards, p, rounds, classicScore, &a);
        const double t = perSecond(boards, p, rounds, tunedScore, &b);
        if (c > classic) classic = c;
        if (t > tuned) tuned = t;
    }
    std::printf("positions %zu x %d rounds\n", boards.size(), rounds);
    std::printf("classic  %8.2f M evaluations/s  (checksum %lld)\n", classic / 1e6, a);
    std::printf("tuned    %8.2f M evaluations/s  (checksum %lld)\n", tuned / 1e6, b);
    std::printf("tuned / classic: %.2f\n", tuned / classic);
    return 0;
}
