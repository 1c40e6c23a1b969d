#include "movegen/perft.h"

#include <cstdio>

#include "movegen/generate.h"

namespace kelvaris {

// Work between two asks: moves made plus leaves counted. A node next to the
// leaves adds at most about 218 * 218 of it, so the asks come evenly.
constexpr uint64_t POLL_EVERY = uint64_t{1} << 20;

namespace {
struct Walk {
    PerftPoll* poll;
    uint64_t work;  // since the last ask
    bool stop;
};
}  // namespace

static void printDivideLine(Move m, uint64_t leaves) {
    std::printf("%c%c%c%c", 'a' + (FROM(m) & 7), '1' + ((FROM(m) >> 3) & 7), 'a' + (TO(m) & 7),
                '1' + ((TO(m) >> 3) & 7));
    if (promotedTo(m)) std::printf("%c", pieceChar[promotedTo(m)] + 32);
    std::printf(" %llu\n", static_cast<unsigned long long>(leaves));
}

static uint64_t walk(Position& p, int c, int d, int print, Walk& w) {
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
            leaves = walk(p, c ^ 1, d - 1, 0, w);
            undoMove(p, m, c);
            // Only a node with inner nodes below it can have been stopped.
            if (d > 2 && w.stop) break;
        }
        if (print) printDivideLine(m, leaves);
        total += leaves;
    }
    // The nodes next to the leaves keep the account and ask.
    if (d == 2) {
        w.work += total + static_cast<uint64_t>(n);
        if (w.work >= POLL_EVERY) {
            w.work = 0;
            if (w.poll && w.poll->ask(w.poll->context)) w.stop = true;
        }
    }
    return total;
}

uint64_t perft(Position& p, int c, int d, int print, PerftPoll* poll) {
    Walk w{poll, 0, false};
    if (poll) poll->stopped = false;
    const uint64_t total = walk(p, c, d, print, w);
    if (poll) poll->stopped = w.stop;
    return total;
}

}  // namespace kelvaris
