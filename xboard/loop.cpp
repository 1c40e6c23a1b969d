#include "xboard/loop.h"

#include <cstdio>
#include <cstring>

#include "game/adjudication.h"
#include "game/notation.h"
#include "game/record.h"
#include "platform/input.h"
#include "search/pool.h"
#include "search/tt.h"
#include "xboard/analysis.h"
#include "xboard/ponder.h"
#include "xboard/protocol.h"
#include "xboard/turn.h"

namespace kelvaris {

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

// What a command leaves for the loop.
static LoopStep afterCommand(int r) {
    switch (r) {
        case PROTO_QUIT:
            return STEP_QUIT;
        case PROTO_NEW:
            return STEP_NEW;
        case PROTO_REMOVE:
            return STEP_REMOVE;
        case PROTO_DONE:
            return STEP_GO_ON;
        default:  // a board command held for the end of a ponder search
            return STEP_READ;
    }
}

LoopStep input(XboardSession& s, int side) {
    static char buf[INPUT_LINE_SIZE + 1];
    static char sent[INPUT_LINE_SIZE + 1];
    if (s.irbuf[0]) {
        std::strcpy(buf, s.irbuf);
    } else if (!nextLine(buf)) {
        // The interface has gone; nothing more can arrive.
        return STEP_QUIT;
    }
    s.irbuf[0] = 0;
    const int r = protV2(s, buf);
    if (r != PROTO_NO_COMMAND) return afterCommand(r);
    // parseMove rewrites castling texts in place; the reports quote the line as sent.
    std::strcpy(sent, buf);
    const int m = parseMove(s.game.pos, buf, side, 0);
    if (m == 0) {
        std::printf("Illegal move: %.*s\n", sentLength(sent), sent);
        return STEP_READ;
    }
    if (m == -1) {
        std::printf("UNKNOWN COMMAND: %s\n", sent);
        return STEP_READ;
    }
    if (gameRecordFull(s.game.pos)) {
        printError("game record full", sent);
        return STEP_READ;
    }
    return execMove(s, static_cast<Move>(m)) == GAME_ON ? STEP_GO_ON : STEP_GAME_OVER;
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
    if (analyzing) {
        if (!nextLine(irbuf)) {
            std::strcpy(irbuf, "quit\n");
            return 1;
        }
        return analysisLine(*this, limits);
    }
    const int stop = inputSearch(*this);
    // After a ponder hit the search goes on as the engine's own, timed one,
    // on the clock that started with the ponder search.
    limits.nostop = pondering != 0;
    return stop;
}

// The settings that must wait for the end of a search.
static void applyEngineSettings(XboardSession& s) {
    if (s.wantCores > 0) {
        const int wanted = s.wantCores < maxThreadCount() ? s.wantCores : maxThreadCount();
        if (setThreadCount(wanted) != wanted) printError("threads cannot be had", "cores");
    }
    // The tables share the memory the GUI grants with the rest of the
    // engine, which needs a few megabytes.
    if (s.wantMemory > 0 && !setHashSize(s.wantMemory > 8 ? s.wantMemory - 4 : MIN_HASH_MB))
        printError("memory cannot be had", "memory");
    s.wantCores = 0;
    s.wantMemory = 0;
}

// What the engine's turn leaves for the loop: after its move, or on move
// after an unhit ponder search, the game goes on; else input is read.
static LoopStep afterTurn(TurnResult r) {
    return r == TURN_PLAYED || r == TURN_ON_MOVE ? STEP_GO_ON : STEP_READ;
}

void mainLoop(XboardSession& s, const char* firstLine) {
    setEndTest(isQuitCommand);
    if (firstLine[0]) std::snprintf(s.irbuf, sizeof(s.irbuf), "%s\n", firstLine);
    LoopStep last = STEP_READ;
    for (;;) {
        applyEngineSettings(s);
        const int onmove = s.game.pos.onmove;
        const bool book = s.game.book.book != 0;
        if (s.analyzing) {
            analyse(s);
            last = input(s, onmove);
        } else {
            if (s.engine == onmove)
                last = afterTurn(calc(s, s.sd, s.ttime));
            else if (last == STEP_GO_ON && s.ponder && s.engine != -1 && !book)
                last = doponder(s, onmove) == PONDER_STARTED ? STEP_GO_ON : STEP_READ;
            const bool bookNow = s.game.book.book != 0;
            if (!(s.ponder && !bookNow && s.engine != -1 && last == STEP_GO_ON)) last = input(s, s.game.pos.onmove);
        }
        switch (last) {
            case STEP_GAME_OVER:
                s.engine = -1;
                break;
            case STEP_REMOVE:
                if (takeBackPlies(s.game, 2) != 0) printError("no move to undo", "remove");
                break;
            case STEP_QUIT:
                return;
            case STEP_NEW:
                s.pon = 0;
                s.pondering = 0;
                newXboardGame(s);
                // Analysis goes on in the new game: the engine plays neither side.
                if (s.analyzing) s.engine = -1;
                break;
            default:
                break;
        }
    }
}

}  // namespace kelvaris
