#include "frontend/loop.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "frontend/book.h"
#include "frontend/game.h"
#include "frontend/notation.h"
#include "frontend/ponder.h"
#include "frontend/protocol.h"
#include "frontend/turn.h"
#include "search/search.h"

namespace kelvaris {

// The loop keeps each step's result in one int and reads the values of the
// other layers by their meaning for it.
static_assert(int{GAME_ON} == LOOP_GO_ON && int{PONDER_STARTED} == LOOP_GO_ON, "one value means the game goes on");
static_assert(int{PONDER_NOT_STARTED} == LOOP_NOTHING && int{CALC_RECORD_FULL} == LOOP_NOTHING,
              "no pondering and no room for a move both leave the loop reading input");
static_assert(CALC_PONDER_OVER < 0 && int{CALC_PONDER_OVER} != LOOP_QUIT && int{CALC_PONDER_OVER} != LOOP_NEW &&
                  int{CALC_PONDER_OVER} != LOOP_REMOVE && int{CALC_PONDER_OVER} != PROTO_AFTER_PONDER,
              "an unhit ponder search is no game end and no signal");

int engine = -1;
int sd = 32;
int ttime = 30000;
int st = 0;
int mps = 0;
int base = 5;
int inc = 0;
int post = 1;
int ponder = 0;
char irbuf[LINE_SIZE];

bool readLine(char* buf) {
    if (lineSource ? !lineSource(buf, LINE_READ_LIMIT) : !std::fgets(buf, LINE_READ_LIMIT, stdin)) {
        buf[0] = 0;
        return false;
    }
    return true;
}

int input(int side) {
    char buf[LINE_SIZE];
    if (irbuf[0]) {
        std::strcpy(buf, irbuf);
    } else if (!readLine(buf)) {
        // The interface has gone; nothing more can arrive.
        return LOOP_QUIT;
    }
    irbuf[0] = 0;
    const int r = protV2(buf);
    if (r != PROTO_NO_COMMAND) return r;
    const int m = parseMove(buf, side, 0);
    if (m == 0) {
        std::fprintf(stderr, "Illegal move: %s\n", buf);
        return LOOP_NOTHING;
    }
    if (m == -1) {
        std::printf("UNKNOWN COMMAND: %s\n", buf);
        return LOOP_NOTHING;
    }
    if (gameRecordFull()) {
        printError("game record full", buf);
        return LOOP_NOTHING;
    }
    return execMove(static_cast<Move>(m));
}

int inputSearch() {
    if (!pondering) return 1;
    if (!readLine(irbuf)) {
        std::strcpy(irbuf, "quit\n");
        pondering = 0;
        return 1;
    }
    const int r = protV2(irbuf);
    if (!(ponder && r == PROTO_DONE && engine == onmove)) pondering = 0;
    if (r != PROTO_NO_COMMAND) {
        if (r == PROTO_DONE) irbuf[0] = 0;
        return pondering ? 0 : 1;
    }
    const int hit = parseMove(irbuf, ONMV(pon), pon);
    if (hit == 0 || hit == -1) return 1;
    irbuf[0] = 0;
    pon = 0;
    return 0;
}

int xboardInput() {
    if (!bioskey()) return 0;
    const int stop = inputSearch();
    // After a ponder hit the search goes on as the engine's own, timed one.
    nostop = pondering;
    return stop;
}

void applyCommandLine(int argc, char** argv) {
    if (argc < 2 || std::strncmp(argv[1], "-sd", 3) != 0) return;
    ttime = 99999999;
    if (argc > 2) scanInt(argv[2], &sd);
    if (argc > 3) {
        engine = -1;
        if (_parse_fen(argv[3]) == FEN_OK)
            book = 0;
        else
            std::fprintf(stderr, "Illegal position: %s\n", argv[3]);
    }
}

void mainLoop(const char* firstLine) {
    std::snprintf(irbuf, sizeof(irbuf), "%s", firstLine);
    // The last step's result: a LoopResult, a GameResult, a CalcResult or a
    // PonderStart, whose "nothing special" values all equal LOOP_GO_ON.
    int last = LOOP_NOTHING;
    for (;;) {
        if (engine == onmove)
            last = calc(sd, ttime);
        else if (last == LOOP_GO_ON && ponder && engine != -1 && !book)
            last = doponder(onmove);
        if (!(ponder && !book && engine != -1 && last == LOOP_GO_ON)) last = input(onmove);
        // Only a move read from the input can stand here with a positive
        // result: the opponent ended the game, so the engine stops playing.
        if (last > GAME_ON) engine = -1;
        if (last == LOOP_REMOVE) {
            if (canUndo(2)) {
                undo();
                undo();
            } else {
                printError("no move to undo", "remove");
            }
        } else if (last == LOOP_QUIT) {
            return;
        } else if (last == LOOP_NEW) {
            pon = 0;
            pondering = 0;
            _readbook("kelbook.pgn");
        }
    }
}

}  // namespace kelvaris
