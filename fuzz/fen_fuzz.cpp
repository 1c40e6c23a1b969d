// FEN set-up, then every move list of the position and one ply below it:
// each generated move must be a move of the side to move that leaves its king
// safe, appear once, and be taken back to the board it was made on; the
// capture and quiet stages must add up to the full list in its order; the
// static exchange and the evaluation must leave the board as they found it.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "board/moves.h"
#include "board/queries.h"
#include "eval/eval.h"
#include "fuzz/fuzz_common.h"
#include "movegen/generate.h"
#include "movegen/swap.h"

using namespace kelvaris;
using kelvaris_fuzz::finding;
using kelvaris_fuzz::requireValid;

namespace {

struct Board {
    u64 colorb[2], pieceb[8], hashb;
    int kingpos[2], flags, count, mat, onmove;
    bool operator==(const Board& o) const { return std::memcmp(this, &o, sizeof(*this)) == 0; }
};

Board board() {
    Board b;
    std::memset(&b, 0, sizeof b);
    std::memcpy(b.colorb, colorb, sizeof colorb);
    std::memcpy(b.pieceb, pieceb, sizeof pieceb);
    b.hashb = hashb;
    b.kingpos[0] = kingpos[0];
    b.kingpos[1] = kingpos[1];
    b.flags = flags;
    b.count = count;
    b.mat = mat;
    b.onmove = onmove;
    return b;
}

// Checks the list of slot ply for side c and returns its length.
int checkList(int c, int ply) {
    const u64 ch = checkersOf(c);
    const int n = generate(ch, c, ply, 1, 1);
    if (n > MAX_MOVES) finding("list longer than its slot");
    if (!ch) {
        // Captures, then quiet moves: the same words in the same order.
        Move full[MAX_MOVES];
        std::memcpy(full, movelist[ply], sizeof(Move) * n);
        generate(0, c, ply, 1, 0);
        const int caps = movenum[ply];
        Move split[MAX_MOVES];
        std::memcpy(split, movelist[ply], sizeof(Move) * caps);
        generate(0, c, ply, 0, 1);
        if (caps + movenum[ply] != n) finding("captures and quiet moves do not add up to the full list");
        std::memcpy(split + caps, movelist[ply], sizeof(Move) * movenum[ply]);
        if (std::memcmp(full, split, sizeof(Move) * n) != 0) finding("stages list the moves in another order");
        std::memcpy(movelist[ply], full, sizeof(Move) * n);
        movenum[ply] = n;
    }
    Move sorted[MAX_MOVES];
    std::memcpy(sorted, movelist[ply], sizeof(Move) * n);
    std::sort(sorted, sorted + n);
    if (std::adjacent_find(sorted, sorted + n) != sorted + n) finding("a move listed twice");
    return n;
}

void walk(int c, int ply, int depth) {
    const int n = checkList(c, ply);
    for (int i = 0; i < n; i++) {
        const Move m = movelist[ply][i];
        if (ONMV(m) != c) finding("move of the wrong side");
        if (!(colorb[c] & BIT[FROM(m)]) || identPiece(FROM(m)) != PIECE(m)) finding("move of a piece not there");
        const Board before = board();
        if (CAP(m) && CAP(m) != ENP) {
            swap(m);
            if (!(board() == before)) finding("swap changed the board");
        }
        doMove(m, c);
        requireValid("after a make");
        if (battacked(kingpos[c], c)) finding("a move leaves its own king attacked");
        eval(c ^ 1);
        if (depth > 1) walk(c ^ 1, ply + 1, depth - 1);
        undoMove(m, c);
        requireValid("after a take-back");
        if (!(board() == before)) finding("take-back does not restore the board");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kelvaris_fuzz::initEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char text[512];
    const size_t n = std::min(size, sizeof(text) - 1);
    std::memcpy(text, data, n);
    text[n] = 0;
    // Each input starts from the same position, so a finding replays alone.
    if (_parse_fen(sfen) != FEN_OK) finding("the start position is refused");
    const Board start = board();
    if (_parse_fen(text) != FEN_OK) {
        if (!(board() == start)) finding("a refused position changed the board");
        return 0;
    }
    requireValid("after set-up");
    const Board before = board();
    walk(onmove, 0, 2);
    if (!(board() == before)) finding("the walk changed the board");
    return 0;
}
