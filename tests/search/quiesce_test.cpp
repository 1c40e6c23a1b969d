// Quiescence search: the material margins, stand pat, the exchange filter,
// mate in check and the ply limit.
#include <gtest/gtest.h>

#include <string>

#include "board/queries.h"
#include "eval/eval.h"
#include "movegen/generate.h"
#include "search/quiesce.h"
#include "support/engine_setup.h"
#include "support/search_setup.h"

namespace {

// After 1.f3 e5 2.g4 Qh4 White is mated.
const char* const kFoolsMate = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";

// A quiescence search on pos with no limits, its node and evaluation
// counts started from zero.
int runQuiesce(int side, int ply, int alpha, int beta) {
    freshSearch();
    return quiesce(pos, checkersOf(pos, side), side, ply, alpha, beta);
}

}  // namespace

TEST(Quiesce, MateInCheckIsPlyMinusInfinityButNotAtThePlyLimit) {
    setPosition(kFoolsMate);
    for (int ply : {1, 5, 40, 62}) EXPECT_EQ(runQuiesce(WHITE, ply, -INF, INF), ply - INF) << "ply " << ply;
    // At ply 63 nothing is generated: the static score, even in check and even
    // outside the window.
    const int stat = staticScore(pos, WHITE);
    EXPECT_EQ(runQuiesce(WHITE, 63, -INF, INF), stat);
    EXPECT_EQ(runQuiesce(WHITE, 63, stat + 10, stat + 20), stat);
    EXPECT_EQ(runQuiesce(WHITE, 63, stat - 20, stat - 10), stat);
    EXPECT_EQ(pos.qnodes, 0u);
}

TEST(Quiesce, MaterialMarginAboveBetaReturnsBetaWithoutWork) {
    struct Case {
        const char* fen;
        int side;
        int beta;
        bool cut;  // material - 200 >= beta
    } cases[] = {
        // White is 400 up and could take on a2.
        {"4k3/8/8/8/8/8/p7/R3K3 w - - 0 1", WHITE, 100, true},
        {"4k3/8/8/8/8/8/p7/R3K3 w - - 0 1", WHITE, 200, true},
        {"4k3/8/8/8/8/8/p7/R3K3 w - - 0 1", WHITE, 201, false},
        // The same seen from Black, whose material is -mat.
        {"r3k3/P7/8/8/8/8/8/4K3 b - - 0 1", BLACK, 200, true},
        {"r3k3/P7/8/8/8/8/8/4K3 b - - 0 1", BLACK, 201, false},
    };
    for (const auto& c : cases) {
        setPosition(c.fen);
        pos.movenum[7] = 77;  // a generation at ply 7 would reset this
        const int v = runQuiesce(c.side, 7, c.beta - 50, c.beta);
        if (c.cut) {
            EXPECT_EQ(v, c.beta) << c.fen << " beta " << c.beta;
            EXPECT_EQ(pos.evals, 0u) << c.fen << " beta " << c.beta;
            EXPECT_EQ(pos.movenum[7], 77) << c.fen << " beta " << c.beta;
            EXPECT_EQ(pos.qnodes, 0u);
        } else {
            EXPECT_GT(pos.evals, 0u) << c.fen << " beta " << c.beta;
        }
    }
}

TEST(Quiesce, StandPatAtOrAboveBetaReturnsBeta) {
    setPosition("7k/8/8/3p4/8/8/8/3QK3 w - - 0 1");  // Qxd5 is possible
    const int stat = staticScore(pos, WHITE);
    EXPECT_EQ(runQuiesce(WHITE, 3, stat - 100, stat), stat);
    EXPECT_EQ(pos.qnodes, 0u);
    EXPECT_EQ(runQuiesce(WHITE, 3, stat - 100, stat - 40), stat - 40);
    EXPECT_EQ(pos.qnodes, 0u);
}

TEST(Quiesce, FarBelowAlphaWithNoCaptureReturnsTheStaticScore) {
    // White is a rook down (material 250 and more below alpha) and has no capture.
    setPosition("r3k3/8/8/8/8/8/8/4K3 w - - 0 1");
    const int stat = staticScore(pos, WHITE);
    const int alpha = -500 + 250;
    EXPECT_EQ(runQuiesce(WHITE, 4, alpha, alpha + 1), stat);
    EXPECT_EQ(pos.evals, 1u);  // evaluated once, at the end
    EXPECT_LT(stat, alpha);
}

TEST(Quiesce, FarBelowAlphaReturnsTheCapturesValueBelowAlpha) {
    // White is 600 down; the only capture is Kxa2. At ply 62 its reply is
    // scored statically, so its exact value shows: the node returns it even
    // though it stays below alpha.
    setPosition("4k2r/8/8/8/8/8/p7/K7 w - - 0 1");
    Move caps[MAX_MOVES];
    int n = 0;
    generate(pos, 0, WHITE, caps, &n, 1, 0);
    ASSERT_EQ(n, 1);
    const Move kxa2 = caps[0];
    ASSERT_EQ(moveText(kxa2), "a1a2");
    doMove(pos, kxa2, WHITE);
    const int expected = -staticScore(pos, BLACK);
    undoMove(pos, kxa2, WHITE);

    const int alpha = -600 + 250;
    const int v = runQuiesce(WHITE, 62, alpha, alpha + 1);
    EXPECT_EQ(v, expected);
    EXPECT_LT(v, alpha);
    EXPECT_EQ(pos.qnodes, 1u);
}

TEST(Quiesce, ExchangeFilterSkipsOnlyLosingCapturesByHeavierPieces) {
    // At ply 62 every searched move is one qnode (its reply is static), so
    // qnodes counts the moves the filter let through.
    struct Case {
        const char* what;
        const char* fen;
        unsigned searched;
    } cases[] = {
        {"queen takes pawn defended by pawn", "7k/8/4p3/3p4/8/8/8/3QK3 w - - 0 1", 0},
        {"queen takes undefended pawn", "7k/8/8/3p4/8/8/8/3QK3 w - - 0 1", 1},
        {"bishop takes knight defended by pawn", "7k/8/4p3/3n4/8/8/6B1/4K3 w - - 0 1", 0},
        {"pawn takes queen defended by pawn", "7k/8/4p3/3q4/4P3/8/8/4K3 w - - 0 1", 1},
        {"knight takes knight defended by pawn", "7k/8/4p3/3n4/8/4N3/8/4K3 w - - 0 1", 1},
        // Queening on a8 loses the pawn to the rook (exchange value -100),
        // yet promotions are never filtered.
        {"quiet queen promotion onto a guarded square", "7r/P7/8/8/8/8/8/k3K3 w - - 0 1", 1},
        {"en passant capture", "7k/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 1},
    };
    for (const auto& c : cases) {
        setPosition(c.fen);
        runQuiesce(WHITE, 62, -INF, INF);
        EXPECT_EQ(pos.qnodes, c.searched) << c.what;
    }
}

TEST(Quiesce, InCheckSearchesEveryEvasionIncludingLosingCaptures) {
    // Pawn d2 checks, guarded by c3: Qxd2 loses the queen by exchange but is
    // searched in check, as are the king moves e2, f1, f2.
    setPosition("7k/8/8/8/8/2p5/3p4/3QK3 w - - 0 1");
    Move evasions[MAX_MOVES];
    ASSERT_EQ(generateLegal(pos, WHITE, evasions), 4);
    runQuiesce(WHITE, 62, -INF, INF);
    EXPECT_EQ(pos.qnodes, 4u);
}

TEST(Quiesce, LeavesTheBoardAsItFoundIt) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "7k/8/8/8/8/2p5/3p4/3QK3 w - - 0 1",
        "7r/P7/8/8/8/8/8/k3K3 w - - 0 1",
    };
    for (const char* fen : fens) {
        setPosition(fen);
        const BoardSnapshot before = snapshot();
        runQuiesce(pos.onmove, 1, -INF, INF);
        EXPECT_TRUE(snapshot() == before) << fen;
    }
}
