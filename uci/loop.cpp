#include "uci/loop.h"

#include <cstdio>
#include <cstring>

#include "platform/text.h"
#include "uci/go.h"
#include "uci/input.h"
#include "uci/options.h"
#include "uci/position.h"

namespace kelvaris {

bool isUciLine(const char* line) {
    while (isBlank(*line)) line++;
    if (std::strncmp(line, "uci", 3) != 0) return false;
    // Only blanks may follow the word, so "ucinewgame" does not count.
    for (line += 3; *line; line++)
        if (!isBlank(*line)) return false;
    return true;
}

void uciLoop(UciSession& u) {
    static char line[INPUT_LINE_SIZE];
    setEndTest(isQuitLine);
    answerUci(u);
    for (;;) {
        // Lines that waited for the end of a search come first, in order.
        const LineStatus r = readLine(line, true);
        if (r == LINE_EOF) return;
        if (r == LINE_TOO_LONG) {
            std::printf("info string line longer than %d characters refused\n", INPUT_LINE_LIMIT);
            continue;
        }
        char* args = nullptr;
        const UciCommand command = commandOf(line, &args);
        // Of the lines a search left waiting, the turn's ends come first.
        if ((command == CMD_POSITION || command == CMD_GO || command == CMD_UCINEWGAME) && u.turnEnds > 0)
            u.turnEnds--;
        switch (command) {
            case CMD_UCI:
                answerUci(u);
                break;
            case CMD_ISREADY:
                std::printf("readyok\n");
                break;
            case CMD_SETOPTION:
                setOption(u, args);
                break;
            case CMD_UCINEWGAME:
                newGame(u.game, u.book);
                break;
            case CMD_POSITION:
                uciPosition(u, args);
                break;
            case CMD_GO: {
                // The first "go" lines a search left waiting came before a
                // "stop" that ended it: they are answered at once, and so
                // is one that waits for "stop" with the end of its turn
                // already waiting behind it.
                bool stopped = false;
                if (u.waitingGos > 0) {
                    u.waitingGos--;
                    if (u.stoppedGos > 0) {
                        u.stoppedGos--;
                        stopped = true;
                    }
                }
                go(u, args, stopped, u.turnEnds > 0);
                break;
            }
            case CMD_QUIT:
                return;
            default:  // debug, register, stop and ponderhit out of a search, unknown lines
                break;
        }
    }
}

}  // namespace kelvaris
