#include "xboard/loop.h"

#include <cstdio>
#include <cstring>

#include "game/adjudication.h"
#include "game/notation.h"
#include "game/record.h"
#include "platform/input.h"
#include "search/pool.h"
#include "search/tt.h"
#include "xboard/ponder.h"
#include "xboard/protocol.h"
#include "xboard/turn.h"

namespace kelvaris {

// The loop keeps each step's result in one int and reads the values of the
// other layers by their meaning for it.
static_assert(int{PROTO_DONE} == LOOP_GO_ON && int{PROTO_NO_COMMAND} == LOOP_NOTHING &&
                  int{PROTO_QUIT} == LOOP_QUIT && int{PROTO_NEW} == LOOP_NEW && int{PROTO_REMOVE} == LOOP_REMOVE,
              "the protocol's signals are the loop's");
static_assert(int{GAME_ON} == LOOP_GO_ON && int{PONDER_STARTED} == LOOP_GO_ON, "one value means the game goes on");
static_assert(int{PONDER_NOT_STARTED} == LOOP_NOTHING && int{CALC_RECORD_FULL} == LOOP_NOTHING,
              "no pondering and no room for a move both leave the loop reading input");
static_assert(CALC_PONDER_OVER < 0 && int{CALC_PONDER_OVER} != LOOP_QUIT && int{CALC_PONDER_OVER} != LOOP_NEW &&
                  int{CALC_PONDER_OVER} != LOOP_REMOVE && int{CALC_PONDER_OVER} != PROTO_AFTER_PONDER,
              "an unhit ponder search is no game end and no signal");

static void refuseLongLine() { std::printf("Error (line longer than %d characters): refused\n", INPUT_LINE_LIMIT); }

// The next line as the commands read it: with its line end. False at the
// end of input. A line too long to read is refused whole, as in UCI mode.
static bool nextLine(char* buf) {
    for (;;) {
        const LineStatus r = readLine(buf, true);
        if (r == LINE_EOF) return false;
        if (r == LINE_TOO_LONG) {
            refuseLongLine();
            continue;
        }
        std::strcat(buf, "\n");
        return true;
    }
}

bool isQuitCommand(const char* line) { return std::strncmp(line, "quit", 4) == 0; }

// The line without its line end, as the interface sent it.
static int sentLength(const char* line) { return static_cast<int>(std::strcspn(line, "\r\n")); }

int input(XboardSession& s, int side) {
    static char buf[INPUT_LINE_SIZE + 1];
    static char sent[INPUT_LINE_SIZE + 1];
    if (s.irbuf[0]) {
        std::strcpy(buf, s.irbuf);
    } else if (!nextLine(buf)) {
        // The interface has gone; nothing more can arrive.
        return LOOP_QUIT;
    }
    s.irbuf[0] = 0;
    const int r = protV2(s, buf);
    if (r != PROTO_NO_COMMAND) return r;
    // parseMove rewrites castling texts in place; the reports quote the line as sent.
    std::strcpy(sent, buf);
    const int m = parseMove(s.game.pos, buf, side, 0);
    if (m == 0) {
        std::printf("Illegal move: %.*s\n", sentLength(sent), sent);
        return LOOP_NOTHING;
    }
    if (m == -1) {
        std::printf("UNKNOWN COMMAND: %s\n", sent);
        return LOOP_NOTHING;
    }
    if (gameRecordFull(s.game.pos)) {
        printError("game record full", sent);
        return LOOP_NOTHING;
    }
    return execMove(s, static_cast<Move>(m));
}

int inputSearch(XboardSession& s) {
    if (!s.pondering) return 1;
    if (!nextLine(s.irbuf)) {
        std::strcpy(s.irbuf, "quit\n");
        s.pondering = 0;
        return 1;
    }
    const int r = protV2(s, s.irbuf);
    if (!(s.ponder && r == PROTO_DONE && s.engine == s.game.pos.onmove)) s.pondering = 0;
    if (r != PROTO_NO_COMMAND) {
        if (r == PROTO_DONE) s.irbuf[0] = 0;
        return s.pondering ? 0 : 1;
    }
    // A miss stays in irbuf as sent, for the loop to read once the guess is
    // taken back: parseMove works on a copy.
    static char text[INPUT_LINE_SIZE + 1];
    std::strcpy(text, s.irbuf);
    const int hit = parseMove(s.game.pos, text, ONMV(s.pon), s.pon);
    if (hit == 0 || hit == -1) return 1;
    s.irbuf[0] = 0;
    s.pon = 0;
    return 0;
}

int XboardSession::inputCheck(SearchLimits& limits) {
    if (!inputWaiting()) return 0;
    const int stop = inputSearch(*this);
    // After a ponder hit the search goes on as the engine's own, timed one,
    // on the clock that started with the ponder search.
    limits.nostop = pondering != 0;
    return stop;
}

// The settings that must wait for the end of a search.
static void applyEngineSettings(XboardSession& s) {
    if (s.wantCores > 0) setThreadCount(s.wantCores);
    // The tables share the memory the GUI grants with the rest of the
    // engine, which needs a few megabytes.
    if (s.wantMemory > 0 && !setHashSize(s.wantMemory > 8 ? s.wantMemory - 4 : MIN_HASH_MB))
        printError("memory cannot be had", "memory");
    s.wantCores = 0;
    s.wantMemory = 0;
}

void mainLoop(XboardSession& s, const char* firstLine) {
    setEndTest(isQuitCommand);
    if (firstLine[0]) std::snprintf(s.irbuf, sizeof(s.irbuf), "%s\n", firstLine);
    // The last step's result: a LoopResult, a GameResult, a CalcResult or a
    // PonderStart, whose "nothing special" values all equal LOOP_GO_ON.
    int last = LOOP_NOTHING;
    for (;;) {
        applyEngineSettings(s);
        const int onmove = s.game.pos.onmove;
        const bool book = s.game.book.book != 0;
        if (s.engine == onmove)
            last = calc(s, s.sd, s.ttime);
        else if (last == LOOP_GO_ON && s.ponder && s.engine != -1 && !book)
            last = doponder(s, onmove);
        const bool bookNow = s.game.book.book != 0;
        if (!(s.ponder && !bookNow && s.engine != -1 && last == LOOP_GO_ON)) last = input(s, s.game.pos.onmove);
        // Only a move read from the input can stand here with a positive
        // result: the opponent ended the game, so the engine stops playing.
        if (last > GAME_ON) s.engine = -1;
        if (last == LOOP_REMOVE) {
            if (takeBackPlies(s.game, 2) != 0) printError("no move to undo", "remove");
        } else if (last == LOOP_QUIT) {
            return;
        } else if (last == LOOP_NEW) {
            s.pon = 0;
            s.pondering = 0;
            newXboardGame(s);
        }
    }
}

}  // namespace kelvaris
