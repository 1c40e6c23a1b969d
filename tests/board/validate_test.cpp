// The position validator: it passes what set-up and moves produce, and names
// each kind of corruption.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "board/validate.h"
#include "support/engine_setup.h"

namespace {

// Checks positionProblem, which returns null for a sound position and otherwise a message naming
// what is wrong. The tests work on the shared global pos: setPosition fills it from a FEN, then a
// test damages it directly or plays a move through doMove and undoMove, and the validator is asked
// again. Because pos outlives each test, every test sets up its own position first.
const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(Validate, NamesEachCorruption) {
    const struct {
        const char* what;
        const char* fen;
        // Runs after the FEN is loaded and edits the global pos in place, so it needs no
        // arguments.
        std::function<void()> corrupt;
        const char* problem;  // a part of the message
    } cases[] = {
        {"key bit", START, [] { pos.hashb ^= 1; }, "hashb"},
        {"material", START, [] { pos.mat += 1; }, "mat"},
        {"king in both colours", START, [] { pos.colorb[BLACK] |= BIT[sq("e1")]; }, "colour boards overlap"},
        {"pawn also a knight", START, [] { pos.pieceb[KNIGHT] |= BIT[sq("e2")]; }, "two piece boards"},
        {"en-passant marker on the board", START,
         [] {
             // e4 is empty in START. Setting the square in a colour board as well keeps colours
             // and pieces in agreement, so the "differ" problem does not arise instead.
             pos.pieceb[ENP] |= BIT[sq("e4")];
             pos.colorb[WHITE] |= BIT[sq("e4")];
         },
         "piece board 0 or 4"},
        {"colour without a piece", START, [] { pos.colorb[WHITE] |= BIT[sq("e4")]; }, "differ"},
        {"king square", START, [] { pos.kingpos[WHITE] = sq("e2"); }, "king"},
        {"king square off the board", START, [] { pos.kingpos[BLACK] = 64; }, "king"},
        {"right without its rook", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", [] { pos.flags |= CASTLE_WK; }, "K right"},
        {"right without its king", "r3k2r/8/8/8/8/8/8/R4K1R w - - 0 1", [] { pos.flags |= CASTLE_WQ; }, "Q right"},
        {"black right", "r3k3/8/8/8/8/8/8/4K3 w - - 0 1", [] { pos.flags |= CASTLE_BK; }, "k right"},
        {"en passant without the pawn", START, [] { pos.flags |= sq("e3"); }, "en-passant square without"},
        {"en passant onto a piece", "4k3/8/8/8/3pP3/4N3/8/4K3 b - - 0 1", [] { pos.flags |= sq("e3"); },
         "en-passant square without"},
        {"en passant on rank 4", START, [] { pos.flags |= sq("e4"); }, "wrong rank"},
        {"flag bit 10", START, [] { pos.flags |= 0x400; }, "above bit 9"},
        {"halfmove counter 128", START, [] { pos.count += 128 << 10; }, "halfmove"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Reloading for each row keeps one row's damage out of the next.
        setPosition(c.fen);
        ASSERT_EQ(positionProblem(pos), nullptr) << positionProblem(pos);
        c.corrupt();
        const char* problem = positionProblem(pos);
        // Must stop here on null, since the next line builds a std::string from the pointer.
        ASSERT_NE(problem, nullptr);
        EXPECT_NE(std::string(problem).find(c.problem), std::string::npos) << problem;
    }
    // Clears the last row's damage from the shared board.
    setPosition(START);
}

TEST(Validate, ADoubleStepLeavesAValidEnPassantSquare) {
    setPosition("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
    const Move m = makeMove(sq("e2"), sq("e4"), 0, PAWN, WHITE, 0);
    doMove(pos, m, WHITE);
    // The low bits hold the square passed over, e3, not the pawn's destination e4.
    EXPECT_EQ(pos.flags & EP_MASK, sq("e3"));
    EXPECT_EQ(positionProblem(pos), nullptr) << positionProblem(pos);
    undoMove(pos, m, WHITE);
    EXPECT_EQ(positionProblem(pos), nullptr) << positionProblem(pos);
}

#ifndef NDEBUG
// Debug builds check after every make: a broken board stops the program there.
TEST(ValidateDeathTest, DebugBuildsStopAtTheFirstBrokenMake) {
    setPosition(START);
    EXPECT_DEATH(
        {
            pos.mat += 1;
            doMove(pos, makeMove(sq("g1"), sq("f3"), 0, KNIGHT, WHITE, 0), WHITE);
        },
        "position check failed after a make: mat");
    // EXPECT_DEATH runs its statement in a child process, so the changed mat never reaches this
    // process's pos.
    EXPECT_EQ(positionProblem(pos), nullptr);
}
#endif

}  // namespace
