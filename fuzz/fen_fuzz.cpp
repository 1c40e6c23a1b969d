// FEN set-up, as normal chess and as Chess960, then every move list of the
// position and one ply below it:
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

// Everything of the position but its record.
struct Board {
    u64 colorb[2], pieceb[8], hashb;
    int kingpos[2], flags, count, mat, onmove, setupPly, labelPly;
    bool operator==(const Board& o) const { return std::memcmp(this, &o, sizeof(*this)) == 0; }
};

Board board(const Position& p) {
    Board b;
    std::memset(&b, 0, sizeof b);
    std::memcpy(b.colorb, p.colorb, sizeof p.colorb);
    std::memcpy(b.pieceb, p.pieceb, sizeof p.pieceb);
    b.hashb = p.hashb;
    b.kingpos[0] = p.kingpos[0];
    b.kingpos[1] = p.kingpos[1];
    b.flags = p.flags;
    b.count = p.count;
    b.mat = p.mat;
    b.onmove = p.onmove;
    b.setupPly = p.setupPly;
    b.labelPly = p.labelPly;
    return b;
}

Position game;          // the position under test
Move lists[2][MAX_MOVES];  // one per ply of the walk

// Checks the list of side c into list and returns its length.
int checkList(Position& p, int c, Move* list) {
    const u64 ch = checkersOf(p, c);
    int n;
    generate(p, ch, c, list, &n, 1, 1);
    if (n > MAX_MOVES) finding("list longer than its slot");
    if (!ch) {
        // Captures, then quiet moves: the same words in the same order.
        Move split[MAX_MOVES], quiet[MAX_MOVES];
        int caps, quiets;
        generate(p, 0, c, split, &caps, 1, 0);
        generate(p, 0, c, quiet, &quiets, 0, 1);
        if (caps + quiets != n) finding("captures and quiet moves do not add up to the full list");
        std::memcpy(split + caps, quiet, sizeof(Move) * quiets);
        if (std::memcmp(list, split, sizeof(Move) * n) != 0) finding("stages list the moves in another order");
    }
    Move legal[MAX_MOVES];
    if (generateLegal(p, c, legal) != n || std::memcmp(legal, list, sizeof(Move) * n) != 0)
        finding("generateLegal differs from generate");
    Move sorted[MAX_MOVES];
    std::memcpy(sorted, list, sizeof(Move) * n);
    std::sort(sorted, sorted + n);
    if (std::adjacent_find(sorted, sorted + n) != sorted + n) finding("a move listed twice");
    return n;
}

void walk(Position& p, int c, int ply, int depth) {
    Move* list = lists[ply];
    const int n = checkList(p, c, list);
    for (int i = 0; i < n; i++) {
        const Move m = list[i];
        if (ONMV(m) != c) finding("move of the wrong side");
        if (!(p.colorb[c] & BIT[FROM(m)]) || identPiece(p, FROM(m)) != PIECE(m)) finding("move of a piece not there");
        if (!isLegalMove(p, m, c)) finding("a listed move is not legal");
        const Board before = board(p);
        if (CAP(m) && CAP(m) != ENP) {
            swap(p, m);
            if (!(board(p) == before)) finding("swap changed the board");
        }
        doMove(p, m, c);
        requireValid(p, "after a make");
        if (battacked(p, p.kingpos[c], c)) finding("a move leaves its own king attacked");
        eval(p, c ^ 1);
        if (depth > 1) walk(p, c ^ 1, ply + 1, depth - 1);
        undoMove(p, m, c);
        requireValid(p, "after a take-back");
        if (!(board(p) == before)) finding("take-back does not restore the board");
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
    for (const bool chess960 : {false, true}) {
        // Each input starts from the same position, so a finding replays alone.
        if (_parse_fen(game, sfen) != FEN_OK) finding("the start position is refused");
        const Board start = board(game);
        if (_parse_fen(game, text, chess960) != FEN_OK) {
            if (!(board(game) == start)) finding("a refused position changed the board");
            continue;
        }
        requireValid(game, "after set-up");
        const Board before = board(game);
        walk(game, game.onmove, 0, 2);
        if (!(board(game) == before)) finding("the walk changed the board");
    }
    return 0;
}
