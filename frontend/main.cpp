// kelvaris: an xboard and UCI chess engine on bitboards.
#include <csignal>
#include <cstdio>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/keys.h"
#include "frontend/book.h"
#include "frontend/loop.h"
#include "frontend/uci.h"
#include "search/tt.h"

int main(int argc, char** argv) {
    using namespace kelvaris;
    std::setbuf(stdout, nullptr);
    std::setbuf(stdin, nullptr);
    // C makes stderr unbuffered, but the Windows runtime (as run under wine)
    // held the last line end of each "Illegal move" message until the next write.
    std::setbuf(stderr, nullptr);
    std::signal(SIGINT, SIG_IGN);

    _init_bittables();
    _init_hashxor();
    clearTables();
    _init_attacks();
    _readbook("kelbook.pgn");
    _init_mobility();
    applyCommandLine(argc, argv);
    // The first line chooses the protocol for good: "uci", or xboard, which
    // then reads that line as its first input.
    char first[LINE_SIZE];
    readLine(first);
    if (isUciLine(first))
        uciLoop();
    else
        mainLoop(first);
    return 0;
}
