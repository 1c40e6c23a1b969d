// Move ordering: victim-first picking with its tie rule, the killer and
// history pick, what a cut-off leaves behind, and the ageing after a game move.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "search/ordering.h"
#include "support/engine_setup.h"

namespace {

Move quiet(const char* from, const char* to) { return makeMove(sq(from), sq(to), 0, KNIGHT, WHITE, 0); }
Move capture(const char* from, const char* to, int victim) {
    return makeMove(sq(from), sq(to), 0, KNIGHT, WHITE, victim);
}

// Picks every move of the list in turn, as the search loops do.
template <typename Pick>
std::vector<Move> pickAll(std::vector<Move> list, Pick pick) {
    std::vector<Move> order;
    for (int i = 0; i < static_cast<int>(list.size()); i++) order.push_back(pick(list.data(), static_cast<int>(list.size()), i));
    return order;
}

// The ordering memory the picks below read, as a search thread keeps it.
Ordering ord;

void clearOrdering() {
    std::memset(ord.killer, 0, sizeof(ord.killer));
    std::memset(ord.history, 0, sizeof(ord.history));
}

}  // namespace

TEST(Qpick, MostValuableVictimFirstAndLowestIndexOnTies) {
    const Move q = quiet("b1", "c3");
    const Move rookA = capture("a1", "a8", ROOK), rookB = capture("h1", "h8", ROOK);
    const Move pawn = capture("d4", "e5", PAWN), ep = capture("e5", "d6", ENP), queen = capture("c3", "d5", QUEEN);
    // The en-passant marker counts like the pawn it takes; the earlier of
    // equal victims comes first.
    EXPECT_EQ(pickAll({q, rookA, pawn, rookB, queen}, qpick), (std::vector<Move>{queen, rookA, rookB, pawn, q}));
    EXPECT_EQ(pickAll({ep, q, pawn}, qpick), (std::vector<Move>{ep, pawn, q}));
}

TEST(Qpick, EvasionsTakenInTheOrderThePicksLeave) {
    // Quiet A, quiet B, capture C, quiet D: taking C moves A into C's slot,
    // so the quiet moves follow as B, A, D.
    const Move a = quiet("e1", "d1"), b = quiet("e1", "f1"), c = capture("e1", "e2", KNIGHT), d = quiet("e1", "f2");
    EXPECT_EQ(pickAll({a, b, c, d}, qpick), (std::vector<Move>{c, b, a, d}));
}

TEST(Spick, KillerFirstThenHistoryWithFirstOfEqualCounts) {
    clearOrdering();
    const Move m0 = quiet("b1", "a3"), m1 = quiet("b1", "c3"), m2 = quiet("g1", "f3"), m3 = quiet("g1", "h3");
    constexpr int ply = 5;
    auto pick = [](Move* list, int n, int i) { return spick(ord, list, n, i, ply); };

    // No killer, no history: the generator's order.
    EXPECT_EQ(pickAll({m0, m1, m2, m3}, pick), (std::vector<Move>{m0, m1, m2, m3}));

    // History decides; m1 and m3 tie and the earlier comes first.
    ord.history[m2 & 0xfff] = 9;
    ord.history[m1 & 0xfff] = 4;
    ord.history[m3 & 0xfff] = 4;
    EXPECT_EQ(pickAll({m0, m1, m2, m3}, pick), (std::vector<Move>{m2, m1, m3, m0}));

    // The killer of this ply beats any history count; killers of other plies
    // do not count here.
    ord.killer[ply] = m0;
    ord.killer[ply + 1] = m3;
    // Taking m0 from the last slot moves m3 there, behind m1 of equal count.
    EXPECT_EQ(pickAll({m3, m2, m1, m0}, pick), (std::vector<Move>{m0, m2, m1, m3}));

    // A killer that is not in the list is never matched.
    ord.killer[ply] = quiet("a2", "a4");
    EXPECT_EQ(pickAll({m3, m2, m1, m0}, pick), (std::vector<Move>{m2, m3, m1, m0}));
    clearOrdering();
}

TEST(Spick, KillerMatchesTheWholeMoveWord) {
    // Same squares, other piece: the low twelve bits share a history counter,
    // but only the exact word is the killer.
    clearOrdering();
    const Move knight = quiet("b1", "c3");
    const Move bishop = makeMove(sq("b1"), sq("c3"), 0, BISHOP, WHITE, 0);
    const Move other = quiet("g1", "f3");
    ord.killer[0] = bishop;
    EXPECT_EQ(spick(ord, std::vector<Move>{other, knight}.data(), 2, 0, 0), other);
    std::vector<Move> list{other, knight, bishop};
    EXPECT_EQ(spick(ord, list.data(), 3, 0, 0), bishop);
    clearOrdering();
}

TEST(AgeOrdering, KillersMoveOnePlyNearerAndHistoryIsCleared) {
    clearOrdering();
    for (int i = 0; i < 128; i++) ord.killer[i] = quiet("a1", "b3") + static_cast<Move>(i << 6);
    const Move last = ord.killer[127];
    ord.history[123] = 5;
    ord.history[4095] = 1;
    ageOrdering(ord);
    for (int i = 0; i < 127; i++) EXPECT_EQ(ord.killer[i], quiet("a1", "b3") + static_cast<Move>((i + 1) << 6)) << i;
    EXPECT_EQ(ord.killer[127], last);
    for (int i = 0; i < 4096; i++) ASSERT_EQ(ord.history[i], 0) << i;
    clearOrdering();
}

TEST(RememberCutoff, SetsTheKillerAndCountsUpToTheTopWithoutWrapping) {
    clearOrdering();
    const Move m = quiet("g1", "f3");
    // Same squares, other piece: the same counter.
    const Move sameSquares = makeMove(sq("g1"), sq("f3"), 0, BISHOP, WHITE, 0);
    const Move other = quiet("b1", "c3");
    rememberCutoff(ord, m, 3);
    EXPECT_EQ(ord.killer[3], m);
    EXPECT_EQ(ord.history[m & 0xfff], 1);
    rememberCutoff(ord, sameSquares, 4);
    EXPECT_EQ(ord.killer[4], sameSquares);
    EXPECT_EQ(ord.killer[3], m);
    EXPECT_EQ(ord.history[m & 0xfff], 2);

    // Two below the top: two more cut-offs reach it, later ones stay there.
    ord.history[m & 0xfff] = INT32_MAX - 2;
    rememberCutoff(ord, m, 3);
    EXPECT_EQ(ord.history[m & 0xfff], INT32_MAX - 1);
    rememberCutoff(ord, m, 3);
    EXPECT_EQ(ord.history[m & 0xfff], INT32_MAX);
    for (int i = 0; i < 5; i++) rememberCutoff(ord, i % 2 ? m : sameSquares, 3);
    EXPECT_EQ(ord.history[m & 0xfff], INT32_MAX);
    EXPECT_EQ(ord.killer[3], sameSquares);
    EXPECT_EQ(ord.history[other & 0xfff], 0);

    // A saturated count still orders first, never below a fresh one.
    ord.killer[6] = 0;
    rememberCutoff(ord, other, 5);
    std::vector<Move> list{other, m};
    EXPECT_EQ(spick(ord, list.data(), 2, 0, 6), m);
    clearOrdering();
}
