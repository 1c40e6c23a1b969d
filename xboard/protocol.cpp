#include "xboard/protocol.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/notation.h"
#include "game/record.h"
#include "movegen/perft.h"
#include "platform/text.h"
#include "xboard/analysis.h"
#include "xboard/loop.h"
#include "xboard/options.h"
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
    if (m) std::printf("Hint: %s\n", xboardMoveText(m, text));
}

// "variant fischerandom" (Chess960) or "variant normal", sent after "new":
// the start position of that variant, whose castling xboard then writes
// "O-O" and "O-O-O"; the start position of a Chess960 game comes with
// "setboard". The book, learnt from normal games, is not used.
static void doVariant(XboardSession& s, const char* line) {
    const char* name = std::strlen(line) >= 8 ? line + 8 : "";
    const size_t n = std::strcspn(name, " \t\r\n");
    const bool chess960 = n == 12 && std::strncmp(name, "fischerandom", 12) == 0;
    if (!chess960 && !(n == 6 && std::strncmp(name, "normal", 6) == 0)) {
        printError("unsupported variant", line);
        return;
    }
    if (chess960 == (s.game.pos.chess960 != 0)) return;
    _parse_fen(s.game.pos, sfen, chess960);
    if (chess960) s.game.book.book = 0;
}

// line is the word alone or the word and more after a blank.
static bool isWord(const char* line, const char* word) {
    const size_t n = std::strlen(word);
    return is(line, word, n) && (line[n] == 0 || line[n] == ' ' || line[n] == '\r' || line[n] == '\n');
}

// The commands of the full feature set (-features full); PROTO_NO_COMMAND
// for any other line.
static int fullFeatureCommand(XboardSession& s, char* line) {
    if (isWord(line, "protover")) {
        announceFeatures(s);
        return PROTO_DONE;
    }
    if (isWord(line, "ping")) {
        // Every line before it has been dealt with: lines are taken in order.
        const char* n = line + 4;
        while (*n == ' ') n++;
        std::printf("pong %.*s\n", static_cast<int>(std::strcspn(n, "\r\n")), n);
        return PROTO_DONE;
    }
    if (isWord(line, "rejected") || isWord(line, ".")) return PROTO_DONE;
    // The settings and analysis wait for the end of a ponder search.
    const bool option = isWord(line, "option"), analyze = isWord(line, "analyze"), exit = isWord(line, "exit");
    if ((option || analyze || exit) && s.pondering) return PROTO_AFTER_PONDER;
    if (option) {
        setXboardOption(s, line + 6 + (line[6] == ' '));
        return PROTO_DONE;
    }
    if (analyze) {
        startAnalysis(s);
        return PROTO_DONE;
    }
    if (exit) {
        endAnalysis(s);
        return PROTO_DONE;
    }
    return PROTO_NO_COMMAND;
}

int protV2(XboardSession& s, char* line) {
    if (is(line, "xboard", 6)) {
        // The full set answers "protover", as the protocol has it.
        if (!s.fullFeatures) std::printf("%s\n", featureLine);
        return PROTO_DONE;
    }
    if (s.fullFeatures) {
        const int r = fullFeatureCommand(s, line);
        if (r != PROTO_NO_COMMAND) return r;
    }
    if (is(line, "quit", 4)) return PROTO_QUIT;
    if (is(line, "new", 3)) return PROTO_NEW;
    if (is(line, "remove", 6)) return PROTO_REMOVE;
    if (is(line, "force", 5)) {
        s.engine = -1;
        return PROTO_DONE;
    }
    if (is(line, "go", 2)) {
        endAnalysis(s);
        s.engine = s.pondering ? s.game.pos.onmove ^ 1 : s.game.pos.onmove;
        return PROTO_DONE;
    }
    const bool boardCommand = is(line, "setboard", 8) || is(line, "undo", 4) || is(line, "perft", 5) ||
                              is(line, "divid", 5) || is(line, "variant", 7);
    if (boardCommand && s.pondering) return PROTO_AFTER_PONDER;
    if (is(line, "variant", 7)) {
        doVariant(s, line);
        return PROTO_DONE;
    }
    if (is(line, "setboard", 8)) {
        const char* fen = std::strlen(line) >= 9 ? line + 9 : "";
        const int r = changeOrKeep(s.game, [fen](Game& g) {
            // The game's variant stays: a Chess960 game reads its rights so.
            const int fenResult = _parse_fen(g.pos, fen, g.pos.chess960 != 0);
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
        // The base time is the GUI's business: the clock comes with "time".
        int baseMinutes;
        if (std::strlen(line) >= 6) parseLevel(line + 6, &s.mps, &baseMinutes, &s.inc);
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
