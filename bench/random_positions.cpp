// Random positions for a differential perft: prints FEN lines that the
// engine's set-up accepts. Half come from random games from the start
// position; the other half are random men around the two kings, most of them
// with a pawn that has just stepped twice beside an enemy pawn, in positions
// no game needs to reach (the places where en passant goes wrong).
// Usage: random_positions [count] [seed]
// Each line is "FEN|FEN for stockfish". The two differ only where the side to
// move is in check from a knight or from a pawn other than the one that just
// stepped: no en-passant capture can be legal then, so the second FEN drops
// the square (stockfish 15.1 lists the capture there, or dies).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/moves.h"
#include "board/position.h"
#include "board/queries.h"
#include "movegen/generate.h"
#include "bench/random_play.h"
#include "search/startup.h"

using namespace kelvaris;

static RandomPlay rng;
static Position pos;

static std::string boardFen() {
    char text[FEN_TEXT_SIZE];
    return fenWrite(pos, text);
}

// A random game of up to 160 plies; stops early at mate or stalemate.
static bool playedPosition(std::string* fen) {
    if (_parse_fen(pos, sfen) != FEN_OK) return false;
    const int plies = static_cast<int>(rng.below(160));
    for (int i = 0; i < plies; i++)
        if (halfmoves(pos) >= 100 || !rng.playMove(pos)) break;
    *fen = boardFen();
    return true;
}

// Kings, up to ten other men and, three times in four, a pawn of the side not
// to move that has just stepped twice beside a pawn of the side to move.
static bool placedPosition(std::string* fen) {
    char board[64];
    for (char& c : board) c = 0;
    const int side = static_cast<int>(rng.below(2));
    int ep = -1;
    if (rng.below(4) != 0) {
        const int file = static_cast<int>(rng.below(8));
        const int to = side == WHITE ? 32 + file : 24 + file;      // where it stands now
        const int passed = side == WHITE ? to + 8 : to - 8;         // the en-passant square
        const int origin = side == WHITE ? to + 16 : to - 16;
        int beside = file == 0 ? 1 : (file == 7 ? 6 : file + (rng.below(2) ? 1 : -1));
        beside += to - file;
        board[to] = side == WHITE ? 'p' : 'P';
        board[beside] = side == WHITE ? 'P' : 'p';
        board[passed] = board[origin] = '.';  // kept empty
        ep = passed;
    }
    const char* const men = "PPPPNNBBRRQpppppnnbbrrq";
    const int extra = static_cast<int>(rng.below(11));
    auto place = [&](char man) {
        for (int tries = 0; tries < 100; tries++) {
            const int sq = static_cast<int>(rng.below(64));
            if (board[sq]) continue;
            if ((man == 'P' || man == 'p') && (rankOf(sq) == 0 || rankOf(sq) == 7)) continue;
            board[sq] = man;
            return;
        }
    };
    place('K');
    place('k');
    for (int i = 0; i < extra; i++) place(men[rng.below(23)]);

    std::string s;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            const char c = board[8 * rank + file];
            if (!c || c == '.') {
                empty++;
                continue;
            }
            if (empty) s += static_cast<char>('0' + empty);
            empty = 0;
            s += c;
        }
        if (empty) s += static_cast<char>('0' + empty);
        if (rank) s += '/';
    }
    s += side == WHITE ? " w - " : " b - ";
    if (ep >= 0) {
        s += static_cast<char>('a' + fileOf(ep));
        s += static_cast<char>('1' + rankOf(ep));
    } else {
        s += '-';
    }
    s += " 0 1";
    if (_parse_fen(pos, s.c_str()) != FEN_OK) return false;
    *fen = s;
    return true;
}

// The position as stockfish is to be asked about it (see the top).
static std::string forStockfish(const std::string& fen) {
    const int ep = pos.flags & EP_MASK;
    const u64 ch = checkersOf(pos, pos.onmove);
    if (!ep || !ch || (ch & (ch - 1))) return fen;
    if (ch & (pos.pieceb[BISHOP] | pos.pieceb[ROOK] | pos.pieceb[QUEEN])) return fen;
    if (ch & BIT[ep ^ 8]) return fen;
    // Fields: board, side, castling, en passant, counters.
    size_t p = 0;
    for (int blanks = 0; blanks < 3; p++)
        if (fen[p] == ' ') blanks++;
    return fen.substr(0, p) + "-" + fen.substr(fen.find(' ', p));
}

int main(int argc, char** argv) {
    const long wanted = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
    rng.state = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    _init_engine();
    for (long made = 0; made < wanted;) {
        std::string fen;
        if (made % 2 ? placedPosition(&fen) : playedPosition(&fen)) {
            std::printf("%s|%s\n", fen.c_str(), forStockfish(fen).c_str());
            made++;
        }
    }
    return 0;
}
