// The four builders that turn target sets into move words. Every generated
// move goes through them, so their square order and field filling show up in
// every list.
#include <gtest/gtest.h>

#include <vector>

#include "movegen/builders.h"
#include "support/engine_setup.h"

namespace {

class Builders : public ::testing::Test {
  protected:
    void SetUp() override {
        initEngineTables();
        for (Move& m : list) m = 0xdeadbeef;
    }
    // The words appended after the first `from` entries.
    std::vector<Move> appended(int from) const { return std::vector<Move>(list + from, list + n); }
    Move list[MAX_MOVES];
    int n = 0;
};

Move word(int from, int piece, int side) { return makeMove(from, 0, 0, piece, side, 0); }

TEST_F(Builders, TargetsGoLowestSquareFirstAndAppendAtTheCount) {
    setPosition("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    n = 2;  // words already in the list stay untouched
    const Move base = word(sq("e4"), ROOK, WHITE);
    regMoves(pos, base, BIT[sq("h8")] | BIT[sq("a1")], list, &n, 0);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(list[0], 0xdeadbeefu);
    EXPECT_EQ(list[1], 0xdeadbeefu);
    EXPECT_EQ(list[2], base | sq("a1") << 6);
    EXPECT_EQ(list[3], base | sq("h8") << 6);
    regMoves(pos, base, 0, list, &n, 1);
    EXPECT_EQ(n, 4) << "an empty set appends nothing";
}

TEST_F(Builders, CaptureFlagLooksUpEachTargetAndAnEmptyTargetIsEnPassant) {
    setPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // Squares of black men, plus the empty e6: an empty capture target can
    // only be an en-passant square, so it gets the marker, never "none".
    const char* const targets[] = {"e6", "a7", "a8", "b8", "c8", "d8", "e8"};
    const int expected[] = {ENP, PAWN, ROOK, KNIGHT, BISHOP, QUEEN, KING};
    u64 set = 0;
    for (const char* t : targets) set |= BIT[sq(t)];
    const Move base = word(sq("d5"), QUEEN, WHITE);
    regMoves(pos, base, set, list, &n, 1);
    ASSERT_EQ(n, 7);
    for (int i = 0; i < 7; i++) {
        SCOPED_TRACE(targets[i]);
        EXPECT_EQ(TO(list[i]), sq(targets[i]));
        EXPECT_EQ(CAP(list[i]), expected[i]);
        EXPECT_EQ(list[i] & ~(63u << 6 | 7u << 19), base) << "only the to and captured fields are added";
    }
    // Without the flag an occupied target is not looked up.
    regMoves(pos, base, BIT[sq("a8")], list, &n, 0);
    EXPECT_EQ(CAP(list[7]), NONE);
}

TEST_F(Builders, MovesCapsPutsCapturesBeforeQuietsWhateverTheSquares) {
    setPosition("7r/8/8/8/8/8/8/K6k w - - 0 1");
    const Move base = word(sq("a1"), QUEEN, WHITE);
    regMovesCaps(pos, base, BIT[sq("h8")], BIT[sq("b1")] | BIT[sq("a2")], list, &n);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(list[0], base | sq("h8") << 6 | ROOK << 19);
    EXPECT_EQ(list[1], base | sq("b1") << 6);
    EXPECT_EQ(list[2], base | sq("a2") << 6);
    // An empty capture set gives only quiet words, with the captured field 0.
    regMovesCaps(pos, base, 0, BIT[sq("h8")], list, &n);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(list[3], base | sq("h8") << 6);
}

TEST_F(Builders, PromotionsExpandPerTargetSquare) {
    setPosition("r1n4k/1P6/8/8/8/8/1p6/R1N4K w - - 0 1");
    struct Case {
        int from, side;
        u64 targets;
        int capture, queen;
        std::vector<int> to, prom, cap;
    };
    const int a8 = sq("a8"), c8 = sq("c8"), b8 = sq("b8"), a1 = sq("a1"), c1 = sq("c1");
    const Case cases[] = {
        // With the queen flag: Q N R B for the lower square, then for the higher.
        {sq("b7"), WHITE, BIT[a8] | BIT[c8], 1, 1,
         {a8, a8, a8, a8, c8, c8, c8, c8},
         {QUEEN, KNIGHT, ROOK, BISHOP, QUEEN, KNIGHT, ROOK, BISHOP},
         {ROOK, ROOK, ROOK, ROOK, KNIGHT, KNIGHT, KNIGHT, KNIGHT}},
        // Without it: N R B only.
        {sq("b7"), WHITE, BIT[b8], 0, 0, {b8, b8, b8}, {KNIGHT, ROOK, BISHOP}, {NONE, NONE, NONE}},
        {sq("b2"), BLACK, BIT[c1] | BIT[a1], 1, 0, {a1, a1, a1, c1, c1, c1},
         {KNIGHT, ROOK, BISHOP, KNIGHT, ROOK, BISHOP}, {ROOK, ROOK, ROOK, KNIGHT, KNIGHT, KNIGHT}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.from);
        n = 0;
        regPromotions(pos, tc.from, tc.side, tc.targets, list, &n, tc.capture, tc.queen);
        ASSERT_EQ(n, static_cast<int>(tc.to.size()));
        for (int i = 0; i < n; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(FROM(list[i]), tc.from);
            EXPECT_EQ(TO(list[i]), tc.to[i]);
            EXPECT_EQ(PIECE(list[i]), PAWN);
            EXPECT_EQ(ONMV(list[i]), tc.side);
            EXPECT_EQ(PROM(list[i]), tc.prom[i]);
            EXPECT_EQ(CAP(list[i]), tc.cap[i]);
        }
    }
}

TEST_F(Builders, KingTargetsUnderAttackAreSkipped) {
    // Black rooks on d8 and f8 cover the d and f files: of the king's five
    // squares only e2 is safe.
    setPosition("3r1r1k/8/8/8/8/8/8/4K3 w - - 0 1");
    const Move kw = word(sq("e1"), KING, WHITE);
    regKings(pos, kw, kmoves[sq("e1")], list, &n, WHITE, 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(list[0], kw | sq("e2") << 6);

    regKings(pos, kw, BIT[sq("d1")] | BIT[sq("f2")], list, &n, WHITE, 0);
    EXPECT_EQ(n, 1) << "every target attacked: nothing appended";

    // A capture of a defended man is skipped as well; an undefended one is kept.
    setPosition("7k/8/8/8/8/2b5/3p4/4K3 w - - 0 1");
    n = 0;
    regKings(pos, kw, kmoves[sq("e1")] & pos.colorb[BLACK], list, &n, WHITE, 1);
    EXPECT_EQ(n, 0) << "d2 is covered by the bishop";
    setPosition("7k/8/8/8/8/8/3p4/4K3 w - - 0 1");
    regKings(pos, kw, kmoves[sq("e1")] & pos.colorb[BLACK], list, &n, WHITE, 1);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(list[0], kw | sq("d2") << 6 | PAWN << 19);
}

}  // namespace
