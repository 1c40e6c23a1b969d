// Static evaluation: hand-worked positions for each scoring rule, and the
// promises evalc and eval make about the board, and the search thread's
// count of evaluations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/attacks.h"
#include "eval/eval.h"
#include "search/quiesce.h"
#include "support/engine_setup.h"
#include "suite_walk.h"

namespace {

struct SideScore {
    int score;
    int force;
};

SideScore scoreOf(const std::string& fen, int side) {
    setPosition(fen);
    SideScore r{0, 0};
    r.score = evalc(pos, side, &r.force);
    return r;
}

struct EvalcCase {
    const char* what;
    const char* fen;
    int side;
    int score;
    int force;
};

// Every value below is worked out by hand from the scoring rules; the comment
// beside each line gives the sum.
const EvalcCase kEvalcCases[] = {
    // Bare king: nothing to score, and the force count is raised to 2.
    {"bare king", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", WHITE, 0, 2},

    // Lone minor piece, no pawn: positional part is -200 whatever the mobility;
    // the king pressure is scaled by 1/7. Bb4 sees e7 and f8 of the e8 zone:
    // 32 * 1 / 7 = 4.
    {"lone bishop", "4k3/8/8/8/1B6/8/8/4K3 w - - 0 1", WHITE, -196, 2},
    // Nf5 reaches e7: 16 / 7 = 2.
    {"lone knight", "4k3/8/8/5N2/8/8/8/4K3 w - - 0 1", WHITE, -198, 2},
    // With a pawn the -200 rule does not apply. Pawn a2: push +8, passed (x2),
    // no neighbour (-33) = -17; knight a1: mobility 6, no zone square.
    {"knight and pawn", "4k3/8/8/8/8/8/P7/N3K3 w - - 0 1", WHITE, -11, 2},

    // Pawn structure. Pawn e2: 0 advancement, push +8.
    // Enemy pawn in front on the file: neither doubling nor -33.
    {"pawn blocked on file ahead", "4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1", WHITE, 8, 2},
    // Enemy pawn only on a neighbouring file: no doubling, but -33.
    {"pawn with enemy on next file", "4k3/3p4/8/8/8/8/4P3/4K3 w - - 0 1", WHITE, -25, 2},
    // Passed and alone: 8 * 2 - 33.
    {"lone passed pawn", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", WHITE, -17, 2},
    // e2 protects d3: (0 + 4 + 8) * 2 - 33 = -9; d3: (1 + 8) * 2 with e2 as
    // its neighbour = 18. The doubling covers the protection bonus too.
    {"passed pawns protecting", "4k3/8/8/8/8/3P4/4P3/4K3 w - - 0 1", WHITE, 9, 2},
    // Black pawns are counted from Black's side: e7 is on Black's second rank.
    {"black lone passed pawn", "4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", BLACK, -17, 2},

    // Pinned pawns. Along its king's file it keeps its push: 8 * 2 - 33.
    {"pawn pinned on file", "4r2k/8/8/8/8/8/4P3/4K3 w - - 0 1", WHITE, -17, 2},
    // Along a rank: push dropped. d4: (8 - 8) * 2 - 33.
    {"pawn pinned on rank", "8/8/8/8/K2P3r/8/8/7k w - - 0 1", WHITE, -33, 2},
    // Along a diagonal: push dropped. d2: -8 * 2 - 33.
    {"pawn pinned on diagonal", "8/8/8/b7/8/8/3P4/4K2k w - - 0 1", WHITE, -49, 2},
    // Pinned d2 protects e3 but gets no bonus: d2 -49; e3 (1 + 8) * 2 = 18.
    {"pinned pawn protects nothing", "8/8/8/b7/8/4P3/3P4/4K2k w - - 0 1", WHITE, -31, 2},
    // The same pawns with the bishop off the pin line: d2 (4 + 8) * 2 - 33.
    {"unpinned pawn protects", "8/8/b7/8/8/4P3/3P4/4K2k w - - 0 1", WHITE, 9, 2},

    // Doubled rooks look through each other: a1 sees b1-d1 and e1 (4) plus
    // a2-a8 (7); a2 sees the rank (7) plus a1 and a3-a8 (7); 4 * (11 + 14).
    {"doubled rooks", "3k4/8/8/8/8/8/R7/R3K3 w - - 0 1", WHITE, 100, 4},
    // A bishop looks through an enemy rook and king: Ba1 sees the whole long
    // diagonal (7 squares, g7 in the zone: 16 / 7 = 2); pawn h2 -17.
    {"bishop through enemy rook", "7k/8/8/8/8/2r5/7P/B6K w - - 0 1", WHITE, 41, 2},
    // A rook looks through an enemy queen: Ra1 sees a2-a8 and b1-h1, 4 * 14.
    {"rook through enemy queen", "7k/8/8/8/q7/7K/8/R7 w - - 0 1", WHITE, 56, 2},

    // Pinned sliders count only their moves along the pin line. Re4 pinned on
    // the e-file: e5-e8 and e3-e1 = 7.
    {"rook pinned on file", "4r2k/8/8/8/4R3/8/8/4K3 w - - 0 1", WHITE, 7, 2},
    // A pinned bishop on a file cannot move along it: no mobility. Its h7
    // pressure is scaled 16 / 7 = 2; pawn a2 -17.
    {"bishop pinned on file", "4r2k/8/8/8/4B3/8/P7/4K3 w - - 0 1", WHITE, -15, 2},
    // Queen pinned on the a1-h8 diagonal: a1, c3, d4 = 3, nothing else.
    {"queen pinned on diagonal", "7k/8/8/8/3b4/8/1Q6/K7 w - - 0 1", WHITE, 3, 4},

    // King pressure and the force count. Qh7 sees 19 squares, three in the e8
    // zone (48); Rd1 sees 14 squares (56), d7 and d8 (32). Force 6:
    // 80 * 6 / 7 = 68, plus 19 + 56.
    {"force 6 scales pressure", "4k3/7Q/8/8/8/7K/8/3R4 w - - 0 1", WHITE, 143, 6},
    // A knight on a1 adds force 1 and mobility 6 only: now the full 80.
    {"force 7 keeps pressure", "4k3/7Q/8/8/8/7K/8/N2R4 w - - 0 1", WHITE, 161, 7},
    // Pawn e6 hits d7 and f7 in the zone (32), but with no pieces the
    // pressure counts nothing: (32 + 8) - 33 = 7.
    {"force 0 drops pressure", "4k3/3p1p2/4P3/8/8/8/8/4K3 w - - 0 1", WHITE, 7, 2},
    // Knight a1 brings force 1: 32 * 1 / 7 = 4, mobility 6.
    {"force 1 scales pressure", "4k3/3p1p2/4P3/8/8/8/8/N3K3 w - - 0 1", WHITE, 17, 2},
};

}  // namespace

TEST(Evalc, HandWorkedScores) {
    for (const auto& c : kEvalcCases) {
        const SideScore r = scoreOf(c.fen, c.side);
        EXPECT_EQ(r.score, c.score) << c.what << ": " << c.fen;
        EXPECT_EQ(r.force, c.force) << c.what << ": " << c.fen;
    }
}

TEST(Evalc, LeavesBoardBitForBit) {
    // Positions with every see-through edit: pinned sliders of all kinds,
    // enemy queens, rooks and king taken out and put back.
    const char* const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "4r2k/8/8/8/4R3/8/8/4K3 w - - 0 1",
        "7k/8/8/8/3b4/8/1Q6/K7 w - - 0 1",
        "q3r2k/8/8/8/4B3/1R6/8/Kb1rQ3 w - - 0 1",
        "3k4/8/8/8/8/8/R7/R3K3 w - - 0 1",
    };
    for (const char* fen : fens) {
        setPosition(fen);
        for (int side = 0; side < 2; side++) {
            const BoardSnapshot before = snapshot();
            int force = 0;
            evalc(pos, side, &force);
            EXPECT_TRUE(snapshot() == before) << fen << " side " << side;
        }
    }
}

TEST(Eval, BareKingsScoreCentralisationTimesFour) {
    // kmobil: 2 in and next to a corner on the edge, 4 on e1/e8, 8 in the centre.
    struct Case {
        const char* fen;
        int white;  // eval(WHITE)
    } cases[] = {
        {"8/8/8/3k4/8/8/8/K7 w - - 0 1", 4 * (2 - 8)},
        {"k7/8/8/8/3K4/8/8/8 w - - 0 1", 4 * (8 - 2)},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 0},
        {"4k3/8/8/8/8/8/8/1K6 b - - 0 1", 4 * (2 - 4)},
    };
    for (const auto& c : cases) {
        setPosition(c.fen);
        EXPECT_EQ(eval(pos, WHITE), c.white) << c.fen;
        EXPECT_EQ(eval(pos, BLACK), -c.white) << c.fen;
    }
}

TEST(Eval, LoneMinorPieceGetsKingTermsOfForceTwo) {
    // Bb4 side: -196 (see the evalc table). Both force counts reach eval as 2,
    // so each king gets (6 - 2) * 4 on e1 and e8: the terms cancel.
    setPosition("4k3/8/8/8/1B6/8/8/4K3 w - - 0 1");
    EXPECT_EQ(eval(pos, WHITE), -196);
    // Same with the White king in the corner: 4 * 2 instead of 4 * 4.
    setPosition("4k3/8/8/8/1B6/8/8/K7 w - - 0 1");
    EXPECT_EQ(eval(pos, WHITE), -196 + 4 * 2 - 4 * 4);
}

TEST(Eval, OpponentForceSixOrMoreSwitchesKingTermOff) {
    // Black has Q + R (force 6): White's king term is gone; White's knight and
    // pawn give force 1, so Black's king gets (6 - 2) * kmobil.
    setPosition("3rk3/8/8/8/8/8/P7/N3K2q w - - 0 1");
    int f0 = 0, f1 = 0;
    const int s0 = evalc(pos, WHITE, &f0);
    const int s1 = evalc(pos, BLACK, &f1);
    ASSERT_EQ(f1, 6);
    EXPECT_EQ(eval(pos, WHITE), s0 - (s1 + 4 * kmobil[sq("e8")]));
}

TEST(Eval, CountsCallsOfEvalOnly) {
    // The search thread counts its evaluations: each staticScore is one,
    // whatever evalc and eval are called besides.
    setPosition("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    pos.evals = 0;
    int force = 0;
    evalc(pos, WHITE, &force);
    evalc(pos, BLACK, &force);
    EXPECT_EQ(pos.evals, 0u);
    const int white = eval(pos, WHITE), black = eval(pos, BLACK);
    EXPECT_EQ(pos.evals, 0u);
    EXPECT_EQ(staticScore(pos, WHITE), white + pos.mat);
    EXPECT_EQ(staticScore(pos, BLACK), black - pos.mat);
    staticScore(pos, WHITE);
    EXPECT_EQ(pos.evals, 3u);
}

TEST(Eval, MirroredPositionScoresTheSame) {
    // Colour-flipped and rank-mirrored positions must score alike for the
    // matching side; this catches any White-only table or index slip.
    struct Pair {
        const char* white;
        const char* black;
    } pairs[] = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
         "r3k2r/pppbbppp/2n2q1P/1P2p3/3pn3/BN2PNP1/P1PPQPB1/R3K2R b KQkq - 0 1"},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "8/4p1p1/8/1r3P1K/kp5R/3P4/2P5/8 b - - 0 1"},
        {"4r2k/8/8/8/4B3/8/P7/4K3 w - - 0 1", "4k3/p7/8/4b3/8/8/8/4R2K b - - 0 1"},
    };
    for (const auto& p : pairs) {
        setPosition(p.white);
        const int w = eval(pos, WHITE);
        setPosition(p.black);
        EXPECT_EQ(eval(pos, BLACK), w) << p.white;
    }
}

// The evaluation is also built to count with popcnt, taken when the processor
// has it: both builds must give every score and force count alike. Positions:
// everything two plies below each perft suite position.
TEST(Eval, PopcountBuildScoresAsTheTableBuild) {
    initEngineTables();
    if (!hasPopcount) GTEST_SKIP() << "this build or processor counts bits one way only";
    const int visited = kelvaris_test::walkSuite(2, [] {
        for (int side = WHITE; side <= BLACK; side++) {
            int tableForce = 0, hardForce = 0;
            hasPopcount = false;
            const int table = evalc(pos, side, &tableForce), tableEval = eval(pos, side);
            hasPopcount = true;
            const int hard = evalc(pos, side, &hardForce), hardEval = eval(pos, side);
            ASSERT_EQ(table, hard);
            ASSERT_EQ(tableForce, hardForce);
            ASSERT_EQ(tableEval, hardEval);
        }
    });
    EXPECT_GT(visited, 500) << "perft suite not found under " << KELVARIS_TEST_DATA;
}
