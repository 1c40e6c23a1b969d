// The book reader on a file written from the input, then a game from the
// book: the counts must agree with the games' flags, every move the book
// offers must be legal, and the board must stay valid while the tracker
// drops the games that no longer match.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/moves.h"
#include "frontend/book.h"
#include "frontend/game.h"
#include "frontend/loop.h"
#include "fuzz/fuzz_common.h"
#include "movegen/generate.h"

using namespace kelvaris;
using kelvaris_fuzz::finding;
using kelvaris_fuzz::requireValid;

namespace {

std::string path;

void removeFile() { std::remove(path.c_str()); }

void checkCounts() {
    int n[2] = {0, 0};
    for (int g = 0; g < BOOK_GAMES; g++) {
        if (bkflag[g] == WHITE || bkflag[g] == BLACK) n[bkflag[g]]++;
        else if (bkflag[g] != BOOK_UNUSED) finding("a game flag that is no side");
    }
    if (n[0] != bkcount[0] || n[1] != bkcount[1]) finding("book counts differ from the games' flags");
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

    _readbook(path.c_str());
    requireValid("after reading the book");
    if (plyIndex() != 0 || onmove != WHITE || engine != 1) finding("reading the book set up no new game");
    checkCounts();

    // Both sides take book moves for as long as the book has one.
    std::srand(1);
    for (int ply = 0; ply < BOOK_PLIES && book; ply++) {
        const Move m = bookProbe(onmove);
        checkCounts();
        if (!m) break;
        generate(checkersOf(onmove), onmove, 1, 1, 1);
        bool legal = false;
        for (int i = 0; i < movenum[1]; i++) legal |= movelist[1][i] == m;
        if (!legal) finding("the book offers an illegal move");
        if (execMove(m) != GAME_ON) break;
        requireValid("after a book move");
        checkCounts();
    }
    return 0;
}
