// Chess960 positions for perft against stockfish, as Shredder-FEN lines.
// Usage: chess960_positions starts COUNT [SEED]   COUNT start positions, drawn
//                                                  without repeats (all 960 in
//                                                  order when COUNT is 960)
//        chess960_positions played COUNT [SEED]   COUNT positions reached by 6
//                                                  to 40 random plies from random
//                                                  start positions, each with a
//                                                  castling right left and a
//                                                  legal move
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/chess960.h"
#include "board/moves.h"
#include "movegen/generate.h"
#include "bench/random_play.h"
#include "search/startup.h"

using namespace kelvaris;

static RandomPlay rng;
static Position pos;

static void printStarts(int count) {
    bool taken[CHESS960_POSITIONS] = {};
    char fen[FEN_TEXT_SIZE];
    for (int made = 0; made < count && made < CHESS960_POSITIONS; made++) {
        int n = made;
        if (count < CHESS960_POSITIONS)
            do n = static_cast<int>(rng.below(CHESS960_POSITIONS)); while (taken[n]);
        taken[n] = true;
        std::printf("%s\n", chess960StartFen(n, fen));
    }
}

// A random game from a random start position; false when it ended, or lost
// every right, before its last ply.
static bool playedPosition(char* fen) {
    chess960StartFen(static_cast<int>(rng.below(CHESS960_POSITIONS)), fen);
    if (_parse_fen(pos, fen, true) != FEN_OK) return false;
    const int plies = 6 + static_cast<int>(rng.below(35));
    for (int i = 0; i < plies; i++)
        if (!rng.playMove(pos)) return false;
    Move list[MAX_MOVES];
    if (!(pos.flags & CASTLE_ALL) || generateLegal(pos, pos.onmove, list) == 0) return false;
    fenWrite(pos, fen, FEN_SHREDDER);
    return true;
}

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "starts") != 0 && std::strcmp(argv[1], "played") != 0)) {
        std::fprintf(stderr, "usage: chess960_positions starts|played COUNT [SEED]\n");
        return 2;
    }
    const int count = std::atoi(argv[2]);
    rng.state = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    _init_engine();
    if (argv[1][0] == 's') {
        printStarts(count);
        return 0;
    }
    char fen[FEN_TEXT_SIZE];
    for (int made = 0; made < count;)
        if (playedPosition(fen)) {
            std::printf("%s\n", fen);
            made++;
        }
    return 0;
}
