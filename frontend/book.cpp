#include "frontend/book.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/game.h"
#include "frontend/loop.h"
#include "frontend/notation.h"
#include "movegen/generate.h"

namespace kelvaris {

Move bkmove[BOOK_GAMES * BOOK_PLIES];
int bkflag[BOOK_GAMES];
int bkcount[2];
int book;

static_assert(sizeof(bkmove) / sizeof(bkmove[0]) == 32768, "1024 games of 32 plies");

constexpr size_t TOKEN_SIZE = 64;

Move bookSlot(int g, int s) { return s >= 0 && s < BOOK_PLIES ? bkmove[g * BOOK_PLIES + s] : 0; }

// Next blank-separated token of the line, cut to fit; false when none is left.
static bool nextToken(const char** p, char* out) {
    const char* s = *p;
    while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n') s++;
    if (!*s) return false;
    size_t n = 0;
    while (*s && *s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') {
        if (n + 1 < TOKEN_SIZE) out[n++] = *s;
        s++;
    }
    out[n] = 0;
    *p = s;
    return true;
}

static bool isResult(const char* t) {
    return t[0] == '*' || !std::strcmp(t, "1-0") || !std::strcmp(t, "0-1") || !std::strcmp(t, "1/2-1/2");
}

// Reads one move of the game; false (after reporting it) if it is no legal move.
static bool learnMove(char* text, int side, int g, int ply) {
    Move m = 0;
    const int r = parseMove(text, side, 0);
    if (r == -1 || r == 0) {
        if (r == -1)
            std::printf("UNKNOWN COMMAND: %s\n", text);
        else
            std::fprintf(stderr, "Illegal move: %s\n", text);
        return false;
    }
    m = static_cast<Move>(r);
    bkmove[g * BOOK_PLIES + ply] = m;
    execMove(m);
    return true;
}

// Learns the move line of game g: "1.e4 e5 2.Nf3 Nc6 ..." up to 16 moves.
static void learnGame(int g, const char* line) {
    _parse_fen(sfen);
    const char* p = line;
    char numbered[TOKEN_SIZE], reply[TOKEN_SIZE], white[TOKEN_SIZE];
    int ply = 0;
    bool failed = false;
    while (ply < BOOK_PLIES) {
        if (!nextToken(&p, numbered) || numbered[0] < '1' || numbered[0] > '9' || isResult(numbered)) break;
        // "12.Nf3"; a separate "12. Nf3" is read too.
        const char* dot = std::strchr(numbered, '.');
        if (!dot) break;
        size_t n = std::strcspn(dot + 1, ".");
        if (n == 0) {
            if (!nextToken(&p, white) || isResult(white)) break;
        } else {
            std::memcpy(white, dot + 1, n);
            white[n] = 0;
        }
        if (!learnMove(white, WHITE, g, ply)) {
            failed = true;
            break;
        }
        ply++;
        if (!nextToken(&p, reply) || isResult(reply)) break;
        if (!learnMove(reply, BLACK, g, ply)) {
            failed = true;
            break;
        }
        ply++;
    }
    if (ply < BOOK_PLIES) bkmove[g * BOOK_PLIES + ply] = 0;
    // A game whose moves could not all be read is never offered.
    if (failed || ply == 0) bkflag[g] = BOOK_UNUSED;
    if (bkflag[g] == WHITE || bkflag[g] == BLACK) bkcount[bkflag[g]]++;
}

void _readbook(const char* name) {
    // Off while the games are learnt, so that the tracker leaves them alone.
    book = 0;
    FILE* f = std::fopen(name, "r");
    bkcount[0] = bkcount[1] = 0;
    for (int g = 0; g < BOOK_GAMES; g++) bkflag[g] = BOOK_UNUSED;
    int g = 0;
    if (f) {
        char line[LINE_SIZE];
        while (g < BOOK_GAMES && std::fgets(line, LINE_READ_LIMIT, f)) {
            if (line[0] == '[') {
                char tag[TOKEN_SIZE] = "", value[TOKEN_SIZE] = "";
                const char* p = line;
                if (nextToken(&p, tag) && nextToken(&p, value) && std::strncmp(value, "\"Kelvaris", 8) == 0)
                    bkflag[g] = std::strncmp(tag, "[Black", 6) == 0 ? BLACK : WHITE;
            } else if (line[0] == '1') {
                learnGame(g, line);
                g++;
            }
        }
        std::fclose(f);
    }
    _parse_fen(sfen);
    if (bkcount[0] > 0 || bkcount[1] > 0) book = 1;
    engine = 1;
    sd = 32;
}

void bookTrack(Move m) {
    const int p = (count & PLY_MASK) - 1;
    for (int g = 0; g < BOOK_GAMES; g++) {
        const int f = bkflag[g];
        if (f != WHITE && f != BLACK) continue;
        if (bookSlot(g, p) != m || bookSlot(g, p + 1) == 0) {
            bkcount[f]--;
            bkflag[g] = BOOK_UNUSED;
        }
    }
}

Move bookProbe(int side) {
    if (bkcount[side] == 0) {
        book = 0;
        return 0;
    }
    const int k = std::rand() % bkcount[side];
    int seen = 0;
    Move m = 0;
    for (int g = 0; g < BOOK_GAMES; g++) {
        if (bkflag[g] != side) continue;
        if (seen++ == k) {
            m = bookSlot(g, count & PLY_MASK);
            break;
        }
    }
    // Play it only if it is a legal move of the side on move here.
    generate(checkersOf(side), side, 0, 1, 1);
    for (int i = 0; i < movenum[0]; i++)
        if (m && movelist[0][i] == m) return m;
    book = 0;
    return 0;
}

}  // namespace kelvaris
