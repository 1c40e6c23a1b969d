/*
 * Plays moves on the session's game, reports how each leaves it, and starts new games.
 */
#include "xboard/session.h"

#include <cstdio>
#include <cstring>

#include "game/adjudication.h"
#include "game/record.h"
#include "movegen/generate.h"
#include "session/version.h"

namespace kelvaris {

const char* const featureLine = "feature setboard=1 myname=\"" KELVARIS_NAME "\" colors=0 analyze=0 done=1";

void printError(const char* reason, const char* command) {
    // Stops at the first CR or LF, or at the terminating null, so "foo\r\n" gives 3.
    const size_t n = std::strcspn(command, "\r\n");
    std::printf("Error (%s): %.*s\n", reason, static_cast<int>(n), command);
}

int execMove(XboardSession& s, Move m) {
    playGameMove(s.game, m);
    if (s.pondering) {
        Move replies[MAX_MOVES];
        // The guess is provisional, since calc takes it back, so only the lack of replies matters
        // here.
        return generateLegal(s.game.pos, s.game.pos.onmove, replies) == 0 ? GAME_NO_REPLY : GAME_ON;
    }
    const int result = judge(s.game.pos);
    // An analysis claims no result: the GUI keeps the game.
    if (const char* text = resultText(result); text && !s.analyzing) std::printf("%s\n", text);
    return result;
}

void newXboardGame(XboardSession& s) {
    _readbook(s.book, s.game.pos, s.game.ordering, s.settings.bookFile);
    newGame(s.game, s.book);
    // Also undoes the -1 that calc leaves when it finds no move or a full record.
    s.engine = 1;
    // Drops a depth limit set during the last game; the clock settings ttime, st, mps and inc are
    // not reset here.
    s.sd = s.newGameSd;
}

}  // namespace kelvaris
