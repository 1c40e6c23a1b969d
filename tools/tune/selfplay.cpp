// Plays the engine against itself from random openings at a fixed number of
// nodes a move and prints the quiet positions of each game with its result:
// the raw positions the tuner learns from.
//
//   selfplay GAMES NODES SEED > positions.txt
//
// Each game starts with 8 to 10 random legal plies; games whose first search
// finds more than 300 centipawns for one side are dropped as lopsided. A
// game ends by the rules, or is adjudicated: a win once the score stays at
// 1000 or more for the same side over 8 plies, a draw once it stays within 10
// over 20 plies after ply 80, or at ply 400. Quiet means: the side to move
// is not in check, the move played is neither a capture nor a promotion, and
// quiescence finds nothing better than the static score.
// Lines: "FEN | result for White | -" (the oracle's field is filled later).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/queries.h"
#include "game/adjudication.h"
#include "game/record.h"
#include "platform/clock.h"
#include "movegen/generate.h"
#include "search/iterate.h"
#include "search/quiesce.h"
#include "search/startup.h"

using namespace kelvaris;

static SearchThread t;

// Searches the side to move; returns its move (0 if none) and its score.
static Move searchMove(uint64_t nodes, int* score) {
    newSearch(t);
    SearchLimits limits;
    limits.nodes = nodes;
    setNoBudget(limits);
    limits.starttime = getTime();
    think(t, checkersOf(t, t.onmove), limits, nullptr, nodes);
    // The line of the last iteration that got through a root move.
    if (t.lineCount == 0 || t.lines[0].length == 0) return 0;
    *score = t.lines[0].value;
    return t.lines[0].pv[0];
}

static bool quiet(Move m) {
    const int side = t.onmove;
    if (checkersOf(t, side) || CAP(m) || PROM(m)) return false;
    newSearch(t);
    return quiesce(t, 0, side, 0, -INF, INF) == staticScore(t, side);
}

// One game; false if it was dropped. Appends its lines to out.
static bool playGame(std::mt19937_64& rng, uint64_t nodes, std::string* out) {
    _parse_fen(t, sfen);
    std::memset(t.killer, 0, sizeof(t.killer));
    std::memset(t.history, 0, sizeof(t.history));
    Move list[MAX_MOVES];
    const int randomPlies = 8 + static_cast<int>(rng() % 3);
    for (int i = 0; i < randomPlies; i++) {
        const int n = generateLegal(t, t.onmove, list);
        if (n == 0) return false;
        playMove(t, list[rng() % n]);
        if (judge(t) != GAME_ON) return false;
    }
    std::vector<std::string> fens;
    double result = 0.5;
    int winPlies = 0, winner = -1, drawPlies = 0;
    for (int ply = 0;; ply++) {
        int score = 0;
        // A little noise in the nodes makes the games of one opening differ.
        const Move m = searchMove(nodes * (80 + rng() % 41) / 100, &score);
        if (!m) return false;
        if (ply == 0 && (score > 300 || score < -300)) return false;
        const int whiteScore = t.onmove == WHITE ? score : -score;
        if (whiteScore >= 1000 || whiteScore <= -1000) {
            const int w = whiteScore > 0 ? WHITE : BLACK;
            winPlies = w == winner ? winPlies + 1 : 1;
            winner = w;
        } else {
            winPlies = 0;
            winner = -1;
        }
        drawPlies = (score <= 10 && score >= -10) ? drawPlies + 1 : 0;
        if (quiet(m)) {
            char fen[FEN_TEXT_SIZE];
            fens.push_back(fenWrite(t, fen));
        }
        if (winPlies >= 8) {
            result = winner == WHITE ? 1 : 0;
            break;
        }
        if ((ply > 80 && drawPlies >= 20) || ply >= 400) break;
        playMove(t, m);
        const int r = judge(t);
        if (r == GAME_WHITE_MATES) result = 1;
        if (r == GAME_BLACK_MATES) result = 0;
        if (r != GAME_ON) break;
    }
    const char* text = result == 1 ? "1" : result == 0 ? "0" : "0.5";
    for (const std::string& f : fens) *out += f + " | " + text + " | -\n";
    return true;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: selfplay GAMES NODES SEED\n");
        return 2;
    }
    const int games = std::atoi(argv[1]);
    const uint64_t nodes = std::strtoull(argv[2], nullptr, 10);
    std::mt19937_64 rng(std::strtoull(argv[3], nullptr, 10));
    _init_engine();
    // No clock and no input to poll: the node limit alone ends a search, and
    // the quiescence checks outside one never poll.
    t.mainThread = false;
    int played = 0, dropped = 0;
    std::string lines;
    while (played < games) {
        lines.clear();
        if (!playGame(rng, nodes, &lines)) {
            dropped++;
            continue;
        }
        played++;
        std::fputs(lines.c_str(), stdout);
        std::fflush(stdout);
    }
    std::fprintf(stderr, "selfplay: %d games, %d dropped\n", played, dropped);
    return 0;
}
