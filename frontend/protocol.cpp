/*
 * Turns one line of xboard text into changes of the settings or the board, and returns a code that
 * tells the caller what is left to do. Both input() between moves and inputSearch() during a
 * ponder search pass lines to protV2, so a command may arrive while the guessed move stands on the
 * board. A line it does not know comes back as PROTO_NO_COMMAND, and the callers then try it as a
 * move. The scanners leave a setting alone when its number is missing.
 */
#include "frontend/protocol.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "frontend/book.h"
#include "frontend/game.h"
#include "frontend/loop.h"
#include "frontend/ponder.h"
#include "movegen/perft.h"

namespace kelvaris {

#if defined(__APPLE__)
// Both names must keep the first seven letters that book.cpp looks for in tag values, or the
// engine's games are no longer learnt.
#define KELVARIS_NAME "Kelvaris 5.3.2"
#else
#define KELVARIS_NAME "Kelvaris 5.3.2 QZ"
#endif

const char* const engineName = KELVARIS_NAME;
const char* const featureLine = "feature setboard=1 myname=\"" KELVARIS_NAME "\" colors=0 analyze=0 done=1";

void printError(const char* reason, const char* command) {
    const size_t n = std::strcspn(command, "\r\n");
    std::printf("Error (%s): %.*s\n", reason, static_cast<int>(n), command);
}

// Returns the place after the last digit, or nullptr with *value untouched if there is no digit.
// "2:30" gives 2 and stops at the colon.
const char* scanInt(const char* text, int* value) {
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return nullptr;
    int64_t v = 0;
    // v stays below about ten times INT_MAX, which 64 bits hold, while p still moves past every
    // digit.
    for (; *p >= '0' && *p <= '9'; p++)
        if (v <= INT_MAX) v = v * 10 + (*p - '0');  // past INT_MAX it only has to stay there
    if (negative) v = -v;
    *value = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
    return p;
}

// Seconds with an optional fraction ("5", "0.1", "2.25"), as milliseconds.
static const char* scanSeconds(const char* text, int* ms) {
    int whole;
    const char* p = scanInt(text, &whole);
    if (!p) return nullptr;
    // The whole part of "-0.5" is 0 and has lost its sign, so the text is checked again; the
    // result is -500.
    const bool negative = whole < 0 || text[std::strspn(text, " \t")] == '-';
    int64_t v = int64_t{whole} * 1000;
    if (*p == '.') {
        int64_t scale = 100, fraction = 0;
        // The scale falls 100, 10, 1, 0, so digits after the third add nothing: "2.25" gives 2000
        // + 200 + 50 = 2250.
        for (p++; *p >= '0' && *p <= '9'; p++, scale /= 10) fraction += (*p - '0') * scale;
        v += negative ? -fraction : fraction;
    }
    *ms = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
    return p;
}

// The outputs are written only once all three fields have been read, so a malformed line changes
// none of them.
bool parseLevel(const char* text, int* movesPerControl, int* baseMinutes, int* incrementMs) {
    int moves, minutes, seconds = 0, increment;
    const char* p = scanInt(text, &moves);
    if (!p || !(p = scanInt(p, &minutes))) return false;
    // xboard writes a base with seconds as minutes:seconds ("0:30", "2:30").
    if (*p == ':' && !(p = scanInt(p + 1, &seconds))) return false;
    if (!scanSeconds(p, &increment)) return false;
    *movesPerControl = moves;
    *baseMinutes = minutes;
    *incrementMs = increment;
    return true;
}

// The number at a fixed offset of the line; the setting stays when there is none.
static void readInt(const char* line, size_t offset, int* setting) {
    // A bare "sd" is shorter than its offset of 3, and reading there would start beyond the end
    // mark.
    if (std::strlen(line) < offset) return;
    scanInt(line + offset, setting);
}

static bool is(const char* line, const char* word, size_t n) { return std::strncmp(line, word, n) == 0; }

static void doPerft(const char* line) {
    if (sd > PERFT_MAX_DEPTH) {
        printError("depth out of range", line);
        return;
    }
    for (int d = 1; d <= sd; d++)
        std::printf("Depth: %d Nodes: %llu\n", d, static_cast<unsigned long long>(perft(onmove, d, 0)));
}

static void doDivide(const char* line) {
    if (sd < 1 || sd > PERFT_MAX_DEPTH) {
        printError("depth out of range", line);
        return;
    }
    perft(onmove, sd, 1);
}

int protV2(char* line) {
    if (is(line, "xboard", 6)) {
        std::printf("%s\n", featureLine);
        return PROTO_DONE;
    }
    // These three change nothing here; mainLoop acts on the returned signal.
    if (is(line, "quit", 4)) return PROTO_QUIT;
    if (is(line, "new", 3)) return PROTO_NEW;
    if (is(line, "remove", 6)) return PROTO_REMOVE;
    if (is(line, "force", 5)) {
        engine = -1;
        return PROTO_DONE;
    }
    if (is(line, "go", 2)) {
        // During pondering the guessed reply has already flipped onmove, so the side really to
        // move is the other one.
        engine = pondering ? onmove ^ 1 : onmove;
        return PROTO_DONE;
    }
    const bool boardCommand = is(line, "setboard", 8) || is(line, "undo", 4) || is(line, "perft", 5) ||
                              is(line, "divid", 5);
    // The guess is still on the board. inputSearch keeps the line in irbuf and stops the search,
    // and input() then passes it in again.
    if (boardCommand && pondering) return PROTO_AFTER_PONDER;
    if (is(line, "setboard", 8)) {
        // A set-up position is no longer a game of the book.
        if (std::strlen(line) >= 9 && _parse_fen(line + 9) == FEN_OK)
            book = 0;
        else
            std::printf("tellusererror Illegal position\n");
        return PROTO_DONE;
    }
    if (is(line, "undo", 4)) {
        if (canUndo(1))
            undo();
        else
            printError("no move to undo", line);
        return PROTO_DONE;
    }
    if (is(line, "easy", 4)) {
        ponder = 0;
        return PROTO_DONE;
    }
    if (is(line, "hard", 4)) {
        ponder = 1;
        return PROTO_DONE;
    }
    if (is(line, "sd", 2)) {
        readInt(line, 3, &sd);
        return PROTO_DONE;
    }
    if (is(line, "time", 4)) {
        readInt(line, 5, &ttime);
        return PROTO_DONE;
    }
    if (is(line, "leve", 4)) {
        if (std::strlen(line) >= 6) parseLevel(line + 6, &mps, &base, &inc);
        return PROTO_DONE;
    }
    if (is(line, "post", 4)) {
        post = 1;
        return PROTO_DONE;
    }
    if (is(line, "nopost", 6)) {
        post = 0;
        return PROTO_DONE;
    }
    if (is(line, "result", 6) || is(line, "otim", 4) || is(line, "draw", 4)) return PROTO_DONE;
    if (is(line, "st", 2)) {
        readInt(line, 3, &st);
        return PROTO_DONE;
    }
    static const char* const ignored[] = {"bk", "hint", "computer", "protover", "accepted", "random", "rating", "name"};
    // Entry i is the length of ignored[i], so the two arrays must grow together.
    static const size_t ignoredLength[] = {2, 4, 8, 8, 8, 6, 6, 4};
    for (size_t i = 0; i < sizeof(ignored) / sizeof(ignored[0]); i++)
        if (is(line, ignored[i], ignoredLength[i])) return PROTO_DONE;
    if (is(line, "perft", 5)) {
        doPerft(line);
        return PROTO_DONE;
    }
    if (is(line, "divid", 5)) {
        doDivide(line);
        return PROTO_DONE;
    }
    return PROTO_NO_COMMAND;
}

}  // namespace kelvaris
