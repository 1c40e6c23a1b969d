#include "movegen/perft.h"

#include <cstdio>

#include "movegen/generate.h"

namespace kelvaris {

static void printDivideLine(Move m, uint64_t leaves) {
    std::printf("%c%c%c%c", 'a' + (FROM(m) & 7), '1' + ((FROM(m) >> 3) & 7), 'a' + (TO(m) & 7),
                '1' + ((TO(m) >> 3) & 7));
    if (PROM(m)) std::printf("%c", pieceChar[PROM(m)] + 32);
    std::printf(" %llu\n", static_cast<unsigned long long>(leaves));
}

uint64_t perft(Position& p, int c, int d, int print) {
    const int k = p.kingpos[c];
    const u64 ch = attacked(p, k, c);
    const u64 pin = pinsOn(p, k, c);
    // The last ply is counted without building its list: every generated
    // move is legal, so its length is all that is needed.
    if (d == 1 && !print) return static_cast<uint64_t>(ch ? countCheckEsc(p, ch, ~pin, c, k) : countAll(p, c, k, pin));
    Move list[MAX_MOVES];
    int n = 0;
    if (ch) {
        generateCheckEsc(p, ch, ~pin, c, k, list, &n);
    } else {
        generateAll(p, c, k, pin, list, &n);
    }

    uint64_t total = 0;
    for (int i = 0; i < n; i++) {
        const Move m = list[i];
        uint64_t leaves = 1;
        if (d > 1) {
            doMove(p, m, c);
            leaves = perft(p, c ^ 1, d - 1, 0);
            undoMove(p, m, c);
        }
        if (print) printDivideLine(m, leaves);
        total += leaves;
    }
    return total;
}

}  // namespace kelvaris
