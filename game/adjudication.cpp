#include "game/adjudication.h"

#include "board/queries.h"
#include "movegen/generate.h"

namespace kelvaris {

bool mateImpossible(const Position& p) {
    if (p.pieceb[PAWN] | p.pieceb[ROOK] | p.pieceb[QUEEN]) return false;
    const int white = bitcnt(p.colorb[WHITE]), black = bitcnt(p.colorb[BLACK]);
    if (white > 2 || black > 2) return false;
    // Bare kings, or one minor piece against a bare king.
    if (white + black <= 3) return true;
    // A minor each: only bishops that both run on squares of one colour
    // can never help a mate.
    constexpr u64 DARK = 0xaa55aa55aa55aa55ULL;
    const u64 bishops = p.pieceb[BISHOP];
    if (bitcnt(bishops) != 2) return false;
    return (bishops & DARK) == 0 || (bishops & ~DARK) == 0;
}

int judge(Position& p) {
    const u64 ch = checkersOf(p, p.onmove);
    Move replies[MAX_MOVES];
    int n;
    if (generate(p, ch, p.onmove, replies, &n, 1, 1) == 0)
        return ch ? GAME_BLACK_MATES + p.onmove : GAME_STALEMATE;
    switch (isDraw(p, p.hstack[p.count & PLY_MASK], 2)) {
        case DRAW_REPETITION:
            return GAME_REPETITION;
        case DRAW_FIFTY:
            return GAME_FIFTY;
        case DRAW_MATERIAL:
            // The search scores every minor-piece ending as a draw; the
            // GUI takes the claim only where no mate is possible at all.
            return mateImpossible(p) ? GAME_MATERIAL : GAME_ON;
        default:
            return GAME_ON;
    }
}

const char* resultText(int result) {
    switch (result) {
        case GAME_REPETITION: return "1/2-1/2 {Draw by Repetition}";
        case GAME_FIFTY: return "1/2-1/2 {Draw by Fifty Move Rule}";
        case GAME_MATERIAL: return "1/2-1/2 {Insufficient material}";
        case GAME_STALEMATE: return "1/2-1/2 {Stalemate}";
        case GAME_BLACK_MATES: return "0-1 {Black mates}";
        case GAME_WHITE_MATES: return "1-0 {White mates}";
        default: return nullptr;
    }
}

}  // namespace kelvaris
