// The book reader on a file written from the input, then a game from the
// book: the counts must agree with the games' flags, every move the book
// offers must be legal, and the board must stay valid while the tracker
// drops the games that no longer match.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/moves.h"
#include "book/book.h"
#include "fuzz/fuzz_common.h"
#include "game/adjudication.h"
#include "movegen/generate.h"
#include "session/game.h"

using namespace kelvaris;
using kelvaris_fuzz::finding;
using kelvaris_fuzz::requireValid;

namespace {

std::string path;
Book book;
Position scratch;  // the board the book's games are replayed on
Game game;

void removeFile() { std::remove(path.c_str()); }

void checkCounts(const BookState& s) {
    int n[2] = {0, 0};
    for (int g = 0; g < BOOK_GAMES; g++) {
        if (s.bkflag[g] == WHITE || s.bkflag[g] == BLACK)
            n[s.bkflag[g]]++;
        else if (s.bkflag[g] != BOOK_UNUSED)
            finding("a game flag that is no side");
    }
    if (n[0] != s.bkcount[0] || n[1] != s.bkcount[1]) finding("book counts differ from the games' flags");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kelvaris_fuzz::initEngine();
    const char* dir = std::getenv("TMPDIR");
    path = std::string(dir && *dir ? dir : "/tmp") + "/kelvaris-book-fuzz-" + std::to_string(getpid()) + ".pgn";
    std::atexit(removeFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) finding("cannot write the book file");
    if (size && std::fwrite(data, 1, size, f) != size) finding("cannot write the book file");
    std::fclose(f);

    std::memset(&game.ordering, 0, sizeof(game.ordering));
    // The games are replayed on the scratch board, which a file without
    // games leaves as it was.
    if (_parse_fen(scratch, sfen) != FEN_OK) finding("the start position is refused");
    _readbook(book, scratch, game.ordering, path.c_str());
    requireValid(scratch, "after reading the book");
    checkCounts(book.fresh);
    if (book.fresh.book != (book.fresh.bkcount[0] || book.fresh.bkcount[1])) finding("book on without games");
    static BookState learnt;
    learnt = book.fresh;
    newGame(game, book);
    requireValid(game.pos, "after the new game");
    if (plyIndex(game.pos) != 0 || game.pos.onmove != WHITE) finding("the new game is not at the start position");

    // Both sides take book moves for as long as the book has one.
    std::srand(1);
    Position& p = game.pos;
    for (int ply = 0; ply < BOOK_PLIES && game.book.book; ply++) {
        const Move m = bookProbe(game.book, book, p, p.onmove);
        checkCounts(game.book);
        if (!m) break;
        if (!isLegalMove(p, m, p.onmove)) finding("the book offers an illegal move");
        playGameMove(game, m);
        requireValid(p, "after a book move");
        checkCounts(game.book);
        if (judge(p) != GAME_ON) break;
    }
    if (std::memcmp(&learnt, &book.fresh, sizeof(learnt)) != 0) finding("a game changed the book as learnt");
    return 0;
}
