#include "frontend/game.h"

#include <cstdio>
#include <cstring>

#include "board/queries.h"
#include "frontend/book.h"
#include "frontend/ponder.h"
#include "movegen/generate.h"
#include "search/ordering.h"

namespace kelvaris {

int announceNoMoves(u64 checkers) {
    if (checkers) {
        // The side to move is mated by the other.
        std::printf(onmove == BLACK ? "1-0 {White mates}\n" : "0-1 {Black mates}\n");
        return GAME_BLACK_MATES + onmove;
    }
    std::printf("1/2-1/2 {Stalemate}\n");
    return GAME_STALEMATE;
}

bool mateImpossible() {
    if (pieceb[PAWN] | pieceb[ROOK] | pieceb[QUEEN]) return false;
    const int white = bitcnt(colorb[WHITE]), black = bitcnt(colorb[BLACK]);
    if (white > 2 || black > 2) return false;
    // Bare kings, or one minor piece against a bare king.
    if (white + black <= 3) return true;
    // A minor each: only bishops that both run on squares of one colour
    // can never help a mate.
    constexpr u64 DARK = 0xaa55aa55aa55aa55ULL;
    const u64 bishops = pieceb[BISHOP];
    if (bitcnt(bishops) != 2) return false;
    return (bishops & DARK) == 0 || (bishops & ~DARK) == 0;
}

void playMove(Move m) {
    doMove(m, onmove);
    // The undo record keeps 7 bits of the halfmove counter. Past 100 the
    // fifty-move rule already applies, so the counter stops there; otherwise
    // a take-back after 128 quiet plies would restore it cut to 7 bits.
    if (halfmoves() > 100) count = (count & PLY_MASK) | 100 << 10;
    onmove ^= 1;
    if (book) bookTrack(m);
    hstack[count & PLY_MASK] = repetitionKey(onmove);
    ageOrdering();
}

int execMove(Move m) {
    playMove(m);
    const u64 key = hstack[count & PLY_MASK];
    const u64 ch = checkersOf(onmove);
    generate(ch, onmove, 0, 1, 1);
    if (pondering) return movenum[0] == 0 ? GAME_NO_REPLY : GAME_ON;
    if (movenum[0]) {
        switch (isDraw(key, 2)) {
            case DRAW_REPETITION:
                std::printf("1/2-1/2 {Draw by Repetition}\n");
                return GAME_REPETITION;
            case DRAW_FIFTY:
                std::printf("1/2-1/2 {Draw by Fifty Move Rule}\n");
                return GAME_FIFTY;
            case DRAW_MATERIAL:
                // The search scores every minor-piece ending as a draw; the
                // GUI takes the claim only where no mate is possible at all.
                if (!mateImpossible()) return GAME_ON;
                std::printf("1/2-1/2 {Insufficient material}\n");
                return GAME_MATERIAL;
            default:
                return GAME_ON;
        }
    }
    return announceNoMoves(ch);
}

void undo() {
    onmove ^= 1;
    const uint64_t r = mstack[(count - 1) & PLY_MASK];
    move(recordMove(r), onmove);
    restoreFromRecord(r);
    checkPosition("after undo");
}

bool canUndo(int n) { return plyIndex() - setupPly >= n; }

bool gameRecordFull() { return plyIndex() >= MAX_GAME_PLY; }

void rebaseRecord() {
    const int p = plyIndex();
    const int h = halfmoves();
    // Move by an even number of plies, so that the ply index keeps the
    // parity of the side to move.
    const int shift = (p - h) & ~1;
    if (shift <= 0) return;
    const int b = p - shift;
    // Only the positions since the last capture or pawn move can repeat.
    std::memmove(&hstack[b - h], &hstack[p - h], sizeof(hstack[0]) * static_cast<size_t>(h + 1));
    std::memset(hstack, 0, sizeof(hstack[0]) * static_cast<size_t>(b - h));
    count = (count & ~PLY_MASK) | b;
    // The undo records below are gone with the plies they belonged to.
    setupPly = b;
}

}  // namespace kelvaris
