// Static exchange: what a capture wins once both sides have recaptured with
// their cheapest men for as long as it pays.
#include <gtest/gtest.h>

#include <string>

#include "eval/suite_walk.h"
#include "movegen/swap.h"
#include "movegen_lists.h"
#include "support/engine_setup.h"

namespace {

class Swap : public ::testing::Test {
  protected:
    void SetUp() override { initEngineTables(); }
};

TEST_F(Swap, ExchangesOnOneSquare) {
    struct Case {
        const char* what;
        const char* fen;
        const char* move;
        int expected;
    };
    const Case cases[] = {
        {"queen takes an undefended pawn", "4k3/8/8/3p4/8/8/3Q4/4K3 w - - 0 1", "d2d5", 100},
        {"rook takes a pawn defended by a pawn", "4k3/8/2p5/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", -400},
        {"knight takes a bishop defended by a pawn, the second knight retakes",
         "4k3/8/2p5/3b4/5N2/4N3/8/4K3 w - - 0 1", "e3d5", 120},
        {"the king defending the pawn does not count", "8/8/8/3pk3/8/8/3Q4/4K3 w - - 0 1", "d2d5", 100},
        // Only the d2 rook's departure lets the d1 rook in: without it the
        // knight's recapture would leave -400.
        {"the rook behind on the file joins after the first capture", "4k3/8/5n2/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5",
         -110},
        {"the rook behind joins, then the rook in front of the defender", "3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1",
         "d2d5", 100},
        // The queen on a1 sees e5 only once the bishop has left b2.
        {"the opponent's queen behind the capturing bishop recaptures", "k7/8/8/4n3/8/8/1B5K/q7 w - - 0 1", "b2e5",
         -20},
        {"black side: pawn takes a knight defended by a pawn", "4k3/8/8/4p3/3N4/2P5/8/4K3 b - - 0 1", "e5d4", 190},
        {"rook takes a knight defended by a pawn", "4k3/8/8/8/1p6/n7/8/R3K3 w - - 0 1", "a1a3", -210},
        {"en passant counts the pawn taken", "8/8/8/K2pP3/7r/8/8/7k w - d6 0 1", "e5d6", 100},
        // Pawn takes, pawn retakes, then bishop, knight, the queen uncovered
        // by the first pawn, rook: white does best to stop after the bishop.
        {"cheapest attacker first on both sides", "3rk3/8/8/2p2n2/3b4/2P5/8/Q3K1B1 w - - 0 1", "c3d4", 210},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::string(tc.what) + ": " + tc.fen + " " + tc.move);
        setPosition(tc.fen);
        const Move m = movegen_lists::findMove(tc.move);
        ASSERT_NE(m, 0u) << "capture not among the legal moves";
        ASSERT_NE(CAP(m), NONE);
        const BoardSnapshot before = snapshot();
        EXPECT_EQ(swap(pos, m), tc.expected);
        EXPECT_TRUE(snapshot() == before) << "colorb must come back bit for bit";
    }
}

// The shortcut the extended search takes for moves nothing may take back:
// every legal move two plies below each perft suite position, captures,
// quiet moves, en passant, castling and promotions among them.
TEST_F(Swap, TheShortcutGivesTheExchangeItself) {
    const int visited = kelvaris_test::walkSuite(2, [] {
        Move list[MAX_MOVES];
        const int n = generateLegal(pos, pos.onmove, list);
        for (int i = 0; i < n; i++) {
            const int full = swap(pos, list[i]);
            ASSERT_EQ(swapIfReached(pos, list[i]), full) << moveText(list[i]);
        }
    });
    EXPECT_GT(visited, 500) << "perft suite not found under " << KELVARIS_TEST_DATA;
}

}  // namespace
