#include "uci/input.h"

#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/text.h"
#include "search/pool.h"
#include "uci/go.h"
#include "uci/options.h"

namespace kelvaris {

UciCommand commandOf(char* text, char** args) {
    static const char* const words[] = {"uci",      "debug", "isready", "setoption", "register", "ucinewgame",
                                        "position", "go",    "stop",    "ponderhit", "quit"};
    static const UciCommand codes[] = {CMD_UCI,      CMD_DEBUG, CMD_ISREADY, CMD_SETOPTION,  CMD_REGISTER, CMD_UCINEWGAME,
                                       CMD_POSITION, CMD_GO,    CMD_STOP,    CMD_PONDERHIT, CMD_QUIT};
    char* s = text;
    for (;;) {
        while (isBlank(*s)) s++;
        if (!*s) return CMD_NONE;
        char* e = s;
        while (*e && !isBlank(*e)) e++;
        const size_t n = static_cast<size_t>(e - s);
        for (size_t i = 0; i < sizeof(words) / sizeof(words[0]); i++) {
            if (std::strlen(words[i]) == n && std::strncmp(s, words[i], n) == 0) {
                *args = e;
                return codes[i];
            }
        }
        s = e;
    }
}

bool isQuitLine(const char* line) {
    char* args = nullptr;
    return commandOf(const_cast<char*>(line), &args) == CMD_QUIT;
}

static void refuseLongLine() {
    std::printf("info string line longer than %d characters refused\n", INPUT_LINE_LIMIT);
}

// Acts on one line that arrived during a search or its wait, as examineLine
// gave it. Returns 1 when the search (or the wait) must end now.
static int lineDuringSearch(UciSession& u, SearchLimits& limits, char* line) {
    char* args = nullptr;
    const UciCommand command = commandOf(line, &args);
    switch (command) {
        case CMD_ISREADY:
            takeExamined();
            std::printf("readyok\n");
            return 0;
        case CMD_UCI:
            takeExamined();
            answerUci(u);
            return 0;
        case CMD_STOP:
            // The search under way ends, and so does every "go" that came
            // before this line: the engine is idle once they are answered.
            takeExamined();
            u.stopped = 1;
            u.stoppedGos = u.waitingGos;
            return 1;
        case CMD_PONDERHIT:
            takeExamined();
            if (u.ponderSearch) {
                // The engine's clock runs from now on: the time before was
                // the opponent's.
                u.ponderSearch = 0;
                limits.nostop = u.analysing != 0;
                limits.starttime = getTime();
            }
            return 0;
        case CMD_QUIT:
            // It stays for the loop, which ends there.
            return 1;
        case CMD_POSITION:
        case CMD_GO:
        case CMD_UCINEWGAME:
        case CMD_SETOPTION:
            // Out of turn: done after the move. A search that would end by
            // itself finishes first, as a script that sends its lines at
            // once expects; one that waits for "stop" takes a new position
            // or search as the end of its turn.
            if (command == CMD_GO) u.waitingGos++;
            if (command != CMD_SETOPTION) u.turnEnds++;
            if (command == CMD_SETOPTION || !(u.analysing || u.ponderSearch)) return 0;
            u.stopped = 1;
            return 1;
        default:
            // debug, register and unknown lines: nothing to do.
            takeExamined();
            return 0;
    }
}

// Looks at the next line not yet looked at; returns 1 when the search (or
// the wait) must end.
static int lookAtLine(UciSession& u, SearchLimits& limits, bool wait, bool* none) {
    static char line[INPUT_LINE_SIZE];
    *none = false;
    switch (examineLine(line, wait)) {
        case LINE_EOF:
            // The GUI has gone: nothing more can arrive.
            return 1;
        case LINE_TOO_LONG:
            refuseLongLine();
            return 0;
        case LINE_NONE:
            *none = true;
            return 0;
        default:
            return lineDuringSearch(u, limits, line);
    }
}

int UciSession::inputCheck(SearchLimits& limits) {
    // "quit" or the end of input is on its way, behind whatever waits.
    if (inputEnding()) return 1;
    // Every complete line that has arrived, so that a "ponderhit" or "stop"
    // behind other lines is seen at this poll.
    for (bool none = false; !none;)
        if (lookAtLine(*this, limits, false, &none)) return 1;
    // A long iteration still shows the GUI that the search goes on.
    const uint64_t now = getTime();
    if (now - lastInfo >= 1000) {
        const SearchThread& t = mainThread();
        std::printf("info depth %d seldepth %d ", t.iter, t.seldepth);
        printProgress(goTime);
        std::printf("\n");
        lastInfo = now;
    }
    return 0;
}

bool countMustEnd(UciSession& u) {
    static SearchLimits none;
    while (inputWaiting())
        if (takeLine(u, none, false) || u.quitting) return true;
    return false;
}

void waitForRelease(UciSession& u, SearchLimits& limits) {
    bool none = false;
    while ((u.analysing || u.ponderSearch) && !u.stopped && !inputEnding())
        if (lookAtLine(u, limits, true, &none)) return;
}

}  // namespace kelvaris
