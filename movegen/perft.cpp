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

uint64_t perft(int c, int d, int print) {
    const int slot = 63 - d;
    const int k = kingpos[c];
    const u64 ch = attacked(k, c);
    const u64 pin = pinsOn(k, c);
    // The last ply is counted without building its list: every generated
    // move is legal, so its length is all that is needed.
    if (d == 1 && !print) return static_cast<uint64_t>(ch ? countCheckEsc(ch, ~pin, c, k) : countAll(c, k, pin));
    Move* list = movelist[slot];
    int* n = &movenum[slot];
    *n = 0;
    if (ch) {
        generateCheckEsc(ch, ~pin, c, k, list, n);
    } else {
        generateAll(c, k, pin, list, n);
    }

    uint64_t total = 0;
    for (int i = 0; i < *n; i++) {
        const Move m = list[i];
        uint64_t leaves = 1;
        if (d > 1) {
            doMove(m, c);
            leaves = perft(c ^ 1, d - 1, 0);
            undoMove(m, c);
        }
        if (print) printDivideLine(m, leaves);
        total += leaves;
    }
    return total;
}

}  // namespace kelvaris
