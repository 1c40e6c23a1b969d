#include "xboard/protocol.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/notation.h"
#include "game/record.h"
#include "movegen/perft.h"
#include "platform/text.h"
#include "xboard/loop.h"
#include "xboard/ponder.h"

namespace kelvaris {

bool parseLevel(const char* text, int* movesPerControl, int* baseMinutes, int* incrementMs) {
    int moves, minutes, seconds = 0;
    int64_t increment;
    const char* p = scanInt(text, &moves);
    if (!p || !(p = scanInt(p, &minutes))) return false;
    // xboard writes a base with seconds as minutes:seconds ("0:30", "2:30").
    if (*p == ':' && !(p = scanInt(p + 1, &seconds))) return false;
    if (!scanSeconds(p, &increment)) return false;
    *movesPerControl = moves;
    *baseMinutes = minutes;
    *incrementMs = increment > INT_MAX ? INT_MAX : (increment < INT_MIN ? INT_MIN : static_cast<int>(increment));
    return true;
}

// The number at a fixed offset of the line; the setting stays when there is none.
static void readInt(const char* line, size_t offset, int* setting) {
    if (std::strlen(line) < offset) return;
    scanInt(line + offset, setting);
}

static bool is(const char* line, const char* word, size_t n) { return std::strncmp(line, word, n) == 0; }

// A count listens to its input as a search does: quit or the end of input
// ends it, other lines wait for its end.
static bool countMustEnd(void*) { return inputEnding(); }

static void doPerft(XboardSession& s, const char* line) {
    if (s.sd > PERFT_MAX_DEPTH) {
        printError("depth out of range", line);
        return;
    }
    PerftPoll poll{countMustEnd, &s, false};
    for (int d = 1; d <= s.sd; d++) {
        const uint64_t n = perft(s.game.pos, s.game.pos.onmove, d, 0, &poll);
        // An ended count prints nothing for its depth.
        if (poll.stopped) return;
        std::printf("Depth: %d Nodes: %llu\n", d, static_cast<unsigned long long>(n));
    }
}

static void doDivide(XboardSession& s, const char* line) {
    if (s.sd < 1 || s.sd > PERFT_MAX_DEPTH) {
        printError("depth out of range", line);
        return;
    }
    PerftPoll poll{countMustEnd, &s, false};
    perft(s.game.pos, s.game.pos.onmove, s.sd, 1, &poll);
}

// "Hint: <move>": the guess on the board while pondering, else the reply
// the last search expects, else a book move for the side to move (asked of
// a copy of the game's book state, which a probe may switch off); nothing
// when there is none.
static void doHint(XboardSession& s) {
    Game& g = s.game;
    Move m = s.pon ? s.pon : expectedReply(g.pos, g.pos.onmove);
    if (!m && g.book.book) {
        static BookState probe;
        probe = g.book;
        m = bookProbe(probe, *g.learnt, g.pos, g.pos.onmove);
    }
    char text[6];
    if (m) std::printf("Hint: %s\n", moveText(m, text));
}

int protV2(XboardSession& s, char* line) {
    if (is(line, "xboard", 6)) {
        std::printf("%s\n", featureLine);
        return PROTO_DONE;
    }
    if (is(line, "quit", 4)) return PROTO_QUIT;
    if (is(line, "new", 3)) return PROTO_NEW;
    if (is(line, "remove", 6)) return PROTO_REMOVE;
    if (is(line, "force", 5)) {
        s.engine = -1;
        return PROTO_DONE;
    }
    if (is(line, "go", 2)) {
        s.engine = s.pondering ? s.game.pos.onmove ^ 1 : s.game.pos.onmove;
        return PROTO_DONE;
    }
    const bool boardCommand = is(line, "setboard", 8) || is(line, "undo", 4) || is(line, "perft", 5) ||
                              is(line, "divid", 5);
    if (boardCommand && s.pondering) return PROTO_AFTER_PONDER;
    if (is(line, "setboard", 8)) {
        const char* fen = std::strlen(line) >= 9 ? line + 9 : "";
        const int r = changeOrKeep(s.game, [fen](Game& g) {
            const int fenResult = _parse_fen(g.pos, fen);
            // A set-up position is no longer a game of the book.
            if (fenResult == FEN_OK) g.book.book = 0;
            return fenResult;
        });
        if (r != FEN_OK) std::printf("tellusererror Illegal position\n");
        return PROTO_DONE;
    }
    if (is(line, "undo", 4)) {
        if (takeBackPlies(s.game, 1) != 0) printError("no move to undo", line);
        return PROTO_DONE;
    }
    if (is(line, "easy", 4)) {
        s.ponder = 0;
        return PROTO_DONE;
    }
    if (is(line, "hard", 4)) {
        s.ponder = 1;
        return PROTO_DONE;
    }
    if (is(line, "sd", 2)) {
        readInt(line, 3, &s.sd);
        return PROTO_DONE;
    }
    if (is(line, "time", 4)) {
        readInt(line, 5, &s.ttime);
        return PROTO_DONE;
    }
    if (is(line, "leve", 4)) {
        if (std::strlen(line) >= 6) parseLevel(line + 6, &s.mps, &s.base, &s.inc);
        return PROTO_DONE;
    }
    if (is(line, "post", 4)) {
        s.post = 1;
        return PROTO_DONE;
    }
    if (is(line, "nopost", 6)) {
        s.post = 0;
        return PROTO_DONE;
    }
    if (is(line, "result", 6) || is(line, "otim", 4) || is(line, "draw", 4)) return PROTO_DONE;
    if (is(line, "st", 2)) {
        readInt(line, 3, &s.st);
        return PROTO_DONE;
    }
    // Threads and memory: the GUI may send them at any time, even while the
    // engine ponders; they take effect before the next search.
    if (is(line, "cores", 5)) {
        readInt(line, 6, &s.wantCores);
        return PROTO_DONE;
    }
    if (is(line, "memory", 6)) {
        int mb = 0;
        readInt(line, 7, &mb);
        if (mb > 0) s.wantMemory = mb;
        return PROTO_DONE;
    }
    if (is(line, "hint", 4)) {
        doHint(s);
        return PROTO_DONE;
    }
    // "?" (move now): during a search any line has already ended it.
    if (std::strcmp(line, "?\n") == 0) return PROTO_DONE;
    static const char* const ignored[] = {"bk", "computer", "protover", "accepted", "random", "rating", "name"};
    static const size_t ignoredLength[] = {2, 8, 8, 8, 6, 6, 4};
    for (size_t i = 0; i < sizeof(ignored) / sizeof(ignored[0]); i++)
        if (is(line, ignored[i], ignoredLength[i])) return PROTO_DONE;
    if (is(line, "perft", 5)) {
        doPerft(s, line);
        return PROTO_DONE;
    }
    if (is(line, "divid", 5)) {
        doDivide(s, line);
        return PROTO_DONE;
    }
    return PROTO_NO_COMMAND;
}

}  // namespace kelvaris
