#include "uci/position.h"

#include <cstdio>
#include <cstring>

#include "game/notation.h"
#include "game/record.h"
#include "platform/text.h"

namespace kelvaris {

// Moves replayed between two looks at the input.
constexpr int REPLAY_STEP = 1024;

// Of the line's moves, how many are already on the board: all the moves
// played from the same base, when the line repeats them first. -1: the line
// does not continue the board's game.
static int movesOnBoard(const GameLine& line, const char* base, char* const* words, int n) {
    if (!line.base[0] || std::strcmp(base, line.base) != 0) return -1;
    size_t at = 0;
    int i = 0;
    for (; i < n && at < line.movesLength; i++) {
        const size_t len = std::strlen(words[i]);
        // Each stored move ends in a blank that must match too, so e7e8 is not taken for the start
        // of e7e8q. With "e2e4 e7e5 " stored, at goes 0, 5, 10 and the result is 2.
        if (at + len >= line.movesLength || std::strncmp(line.moves + at, words[i], len) != 0 ||
            line.moves[at + len] != ' ')
            return -1;
        at += len + 1;
    }
    // A list shorter than the stored one, as after a takeback, ends before movesLength and is
    // replayed from the base.
    return at == line.movesLength ? i : -1;
}

int uciPosition(UciSession& u, char* args) {
    char base[GameLine::BASE_SIZE];
    static char* words[INPUT_LINE_SIZE / 2];
    char* w = nextWord(&args);
    while (w && std::strcmp(w, "startpos") != 0 && std::strcmp(w, "fen") != 0) w = nextWord(&args);
    if (!w) {
        std::printf("info string position wants startpos or fen; position unchanged\n");
        return POSITION_NO_BASE;
    }
    // The FEN is the words up to "moves".
    const bool fromFen = w[0] == 'f';
    if (fromFen) {
        base[0] = 0;
        bool tooLong = false;
        while ((w = nextWord(&args)) && std::strcmp(w, "moves") != 0) {
            const size_t have = std::strlen(base);
            if (have + std::strlen(w) + 2 > sizeof(base)) {
                tooLong = true;
                continue;
            }
            if (have) std::strcat(base, " ");
            std::strcat(base, w);
        }
        if (tooLong || !base[0]) {
            std::printf("info string malformed FEN: %s; position unchanged\n", base);
            return POSITION_BAD_FEN;
        }
    } else {
        std::strcpy(base, "startpos");
        while ((w = nextWord(&args)) && std::strcmp(w, "moves") != 0) {
        }
    }
    int n = 0;
    if (w)
        while ((w = nextWord(&args))) words[n++] = w;

    const bool chess960 = u.options.chess960 != 0;
    return changeOrKeep(u.game, [&](Game& g) {
        // A line read the other way (UCI_Chess960 changed) is a new game.
        int first = (g.pos.chess960 != 0) == chess960 ? movesOnBoard(g.line, base, words, n) : -1;
        if (first < 0) {
            first = 0;
            const int r = _parse_fen(g.pos, fromFen ? base : sfen, chess960);
            if (r != FEN_OK) {
                std::printf("info string %s FEN: %s; position unchanged\n",
                            r == FEN_MALFORMED ? "malformed" : "unplayable", base);
                return static_cast<int>(POSITION_BAD_FEN);
            }
            // Only a game of normal chess from the start position can
            // follow the book.
            if (fromFen || chess960)
                g.book.book = 0;
            else
                g.book = u.book.fresh;
            std::strcpy(g.line.base, base);
            g.line.movesLength = 0;
        }
        size_t length = g.line.movesLength;
        for (int i = first; i < n; i++) {
            // A line of thousands of moves hears the end of the session.
            if ((i - first) % REPLAY_STEP == REPLAY_STEP - 1 && inputEnding())
                return static_cast<int>(POSITION_CUT_SHORT);
            if (gameRecordFull(g.pos)) rebaseRecord(g.pos);
            const Move m = parseCoordinate(g.pos, words[i], g.pos.onmove);
            if (!m) {
                std::printf("info string illegal move %s (move %d of the list); position unchanged\n", words[i], i + 1);
                return static_cast<int>(POSITION_ILLEGAL_MOVE);
            }
            playGameMove(g, m);
            const size_t len = std::strlen(words[i]);
            std::memcpy(g.line.moves + length, words[i], len);
            length += len;
            g.line.moves[length++] = ' ';
        }
        g.line.movesLength = length;
        return static_cast<int>(POSITION_SET);
    });
}

}  // namespace kelvaris
