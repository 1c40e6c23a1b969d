// Starting to ponder: which guess is played, and when there is no room for it.
#include <gtest/gtest.h>

#include <string>

#include "game/record.h"
#include "movegen/generate.h"
#include "search/pool.h"
#include "xboard/game_state.h"
#include "xboard/ponder.h"

using namespace kelvaris_test;

namespace {

// The legal move of the side to move in p written as text ("e2e4").
Move legalIn(Position& p, const std::string& text) {
    Move list[MAX_MOVES];
    const int n = generateLegal(p, p.onmove, list);
    for (int i = 0; i < n; i++)
        if (moveText(list[i]) == text) return list[i];
    ADD_FAILURE() << "no legal move " << text;
    return 0;
}

TEST(Doponder, PlaysTheSecondMoveOfTheLastLineWhenTheRecordHasRoomForTheAnswer) {
    const struct {
        const char* what;
        const char* fen;    // the engine has just moved; the opponent is on move
        int ply;            // where the record of the set-up begins
        const char* guess;  // pv[0][1], as text for the side on move (or a move of the other side)
        bool legal;
        int pvlength;       // what the last iteration left in pvlength[0]
        bool starts;
    } cases[] = {
        {"a full line", "4k3/8/8/8/8/8/8/R3K3 b - - 0 20", 1, "e8d7", true, 4, true},
        // A line of one move expects nothing, whatever stands behind it.
        {"a line of one move", "4k3/8/8/8/8/8/8/R3K3 b - - 0 20", 1, "e8d7", true, 1, false},
        {"a guess that is not legal here", "4k3/8/8/8/8/8/8/R3K3 b - - 0 20", 1, "a1a2", false, 4, false},
        // Ply 957: the guess takes the record to 958 and a hit's answer to
        // its last ply, 959.
        {"room for guess and answer", "4k3/8/8/8/8/8/8/R3K3 b - - 0 1", 957, "e8d7", true, 4, true},
        // Ply 958: the answer after a hit would go past the record.
        {"no room for the answer", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 958, "a1a2", true, 4, false},
        // A guess that mates leaves the engine nothing to answer: it is taken back.
        {"a guess that leaves no reply", "6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 20", 0, "a1a8", true, 4, false},
    };
    freshGame();
    XboardSession s(testGame(), testBook(), testSettings());
    SearchThread& t = mainThread();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(_parse_fen(s.game.pos, c.fen), FEN_OK);
        startRecordAt(s.game.pos, c.ply);
        const Move guess = c.legal ? legalIn(s.game.pos, c.guess)
                                   : makeMove(sq("a1"), sq("a2"), 0, ROOK, WHITE, 0);  // White's, Black to move
        t.pv[0][0] = 0;
        t.pv[0][1] = guess;
        t.pvlength[0] = c.pvlength;
        const BoardSnapshot before = snapshot(s.game.pos);
        const int side = s.game.pos.onmove, ply = plyIndex(s.game.pos);
        s.pondering = 0;
        s.pon = 0;
        testing::internal::CaptureStdout();
        const int r = doponder(s, side);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a guess is never announced or judged aloud";
        if (c.starts) {
            EXPECT_EQ(r, PONDER_STARTED);
            EXPECT_EQ(s.pondering, 1);
            EXPECT_EQ(s.pon, guess);
            EXPECT_EQ(s.game.pos.onmove, side ^ 1);
            EXPECT_EQ(plyIndex(s.game.pos), ply + 1);
            undo(s.game.pos);
        } else {
            EXPECT_EQ(r, PONDER_NOT_STARTED);
            EXPECT_EQ(s.pondering, 0);
            EXPECT_EQ(s.pon, 0u);
        }
        EXPECT_TRUE(snapshot(s.game.pos) == before);
    }
    s.pondering = 0;
    s.pon = 0;
}

}  // namespace
