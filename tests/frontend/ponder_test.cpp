// Starting to ponder: which guess is played, and when there is no room for it.
#include <gtest/gtest.h>

#include <string>

#include "frontend/game.h"
#include "frontend/ponder.h"
#include "search/search.h"
#include "support/engine_setup.h"
#include "support/search_setup.h"

namespace {

TEST(Doponder, PlaysTheSecondMoveOfTheLastLineWhenTheRecordHasRoomForTheAnswer) {
    const struct {
        const char* what;
        const char* fen;     // the engine has just moved; the opponent is on move
        const char* guess;   // pv[0][1], as text for the side on move (or a move of the other side)
        bool legal;
        int pvlength;        // what the last iteration left in pvlength[0]
        bool starts;
    } cases[] = {
        {"a full line", "4k3/8/8/8/8/8/8/R3K3 b - - 0 20", "e8d7", true, 4, true},
        // An aborted iteration resets pvlength[0]; pv[0] still holds the
        // line of the last completed one.
        {"after an aborted iteration", "4k3/8/8/8/8/8/8/R3K3 b - - 0 20", "e8d7", true, 0, true},
        {"a guess that is not legal here", "4k3/8/8/8/8/8/8/R3K3 b - - 0 20", "a1a2", false, 4, false},
        // Ply 957: the guess takes the record to 958 and a hit's answer to
        // its last ply, 959.
        {"room for guess and answer", "4k3/8/8/8/8/8/8/R3K3 b - - 0 479", "e8d7", true, 4, true},
        // Ply 958: the answer after a hit would go past the record.
        {"no room for the answer", "4k3/8/8/8/8/8/8/R3K3 w - - 0 480", "a1a2", true, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setPosition(c.fen);
        const Move guess = c.legal ? legalMove(c.guess)
                                   : makeMove(sq("a1"), sq("a2"), 0, ROOK, WHITE, 0);  // White's, Black to move
        pv[0][0] = 0;
        pv[0][1] = guess;
        pvlength[0] = c.pvlength;
        const BoardSnapshot before = snapshot();
        const int side = onmove, ply = plyIndex();
        pondering = 0;
        const int r = doponder(side);
        if (c.starts) {
            EXPECT_EQ(r, PONDER_STARTED);
            EXPECT_EQ(pondering, 1);
            EXPECT_EQ(pon, guess);
            EXPECT_EQ(onmove, side ^ 1);
            EXPECT_EQ(plyIndex(), ply + 1);
            undo();
        } else {
            EXPECT_EQ(r, PONDER_NOT_STARTED);
            EXPECT_EQ(pondering, 0);
            EXPECT_EQ(pon, 0u);
        }
        EXPECT_TRUE(snapshot() == before);
        pondering = 0;
        pon = 0;
    }
}

}  // namespace
