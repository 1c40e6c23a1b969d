// Strength levels and variety: what they ask of the search, and how they
// choose among its lines. Full strength without variety changes nothing.
#include <gtest/gtest.h>

#include <set>

#include "search/pool.h"
#include "session/strength.h"
#include "support/engine_setup.h"

namespace {

// A main thread's result with these lines, best first.
void setLines(SearchThread& t, std::initializer_list<std::pair<Move, int>> lines) {
    t.lineCount = 0;
    for (const auto& l : lines) {
        RootLine& r = t.lines[t.lineCount++];
        r.pv[0] = l.first;
        r.length = 1;
        r.value = l.second;
        r.lowerBound = false;
        r.upperBound = false;
    }
    t.pv[0][0] = t.lines[0].pv[0];
    t.pvlength[0] = 1;
}

Strength skill(int n) {
    Strength s;
    s.skill = n;
    return s;
}

}  // namespace

TEST(Strength, FullStrengthAsksNothingOfTheSearch) {
    SearchLimits l;
    limitSearch(Strength{}, l, 0);
    EXPECT_EQ(l.nodes, 0u);
    EXPECT_EQ(l.multiPv, 1);
    Strength elo;
    elo.limitElo = true;  // at the top of the range: full strength too
    EXPECT_EQ(strengthLevel(elo), 1000);
    limitSearch(elo, l, 0);
    EXPECT_EQ(l.nodes, 0u);
}

TEST(Strength, WeakerLevelsSearchLessAndChooseAmongMoreLines) {
    uint64_t lastNodes = 0;
    int lastLines = 100;
    for (int n = 0; n < FULL_SKILL; n++) {
        SearchLimits l;
        limitSearch(skill(n), l, 40);
        EXPECT_GT(l.nodes, lastNodes) << "skill " << n;
        EXPECT_LE(l.multiPv, lastLines) << "skill " << n;
        EXPECT_GE(l.multiPv, 2) << "skill " << n << " chooses among lines";
        lastNodes = l.nodes;
        lastLines = l.multiPv;
    }
    // A smaller node limit of the caller's own stays.
    SearchLimits l;
    l.nodes = 10;
    limitSearch(skill(10), l, 40);
    EXPECT_EQ(l.nodes, 10u);
}

TEST(Strength, EloMapsOntoTheLevelsAndStaysInItsRange) {
    const EloRange r = eloRange();
    EXPECT_LT(r.min, r.max);
    int last = -1;
    for (int elo = r.min - 200; elo <= r.max + 200; elo += 50) {
        Strength s;
        s.limitElo = true;
        s.elo = elo;
        const int level = strengthLevel(s);
        EXPECT_GE(level, last) << elo;
        EXPECT_GE(level, 0);
        EXPECT_LE(level, 1000);
        last = level;
    }
    EXPECT_EQ(strengthLevel(skill(0)), 0);
    EXPECT_EQ(strengthLevel(skill(FULL_SKILL)), 1000);
}

TEST(Strength, ALevelMostlyFindsTheBestMoveAndSometimesMissesIt) {
    initEngineTables();
    SearchThread& t = mainThread();
    const Move best = 1001, close = 1002, far = 1003;
    setLines(t, {{best, 50}, {close, 40}, {far, -400}});
    int chosenBest = 0, chosenFar = 0;
    uint64_t random = 12345;
    for (int i = 0; i < 1000; i++) {
        const Move m = chooseMove(skill(12), t, 40, random);
        chosenBest += m == best;
        chosenFar += m == far;
        EXPECT_TRUE(m == best || m == close || m == far);
    }
    EXPECT_GT(chosenBest, 500) << "a ten-point lead is kept more often than not";
    EXPECT_LT(chosenBest, 1000) << "but not always";
    EXPECT_EQ(chosenFar, 0) << "a move four pawns worse is no mistake of this level";
    // The weakest level misjudges more often than a middle one.
    setLines(t, {{best, 50}, {close, 40}, {far, 0}});
    int weakMisses = 0, middleMisses = 0;
    random = 777;
    for (int i = 0; i < 1000; i++) weakMisses += chooseMove(skill(0), t, 40, random) != best;
    random = 777;
    for (int i = 0; i < 1000; i++) middleMisses += chooseMove(skill(12), t, 40, random) != best;
    EXPECT_GT(weakMisses, middleMisses);
    // Full strength always plays the best line.
    for (int i = 0; i < 50; i++) EXPECT_EQ(chooseMove(Strength{}, t, 0, random), best);
}

TEST(Strength, VarietyPicksAmongNearMovesEarlyInTheGameOnly) {
    initEngineTables();
    SearchThread& t = mainThread();
    setLines(t, {{1, 30}, {2, 25}, {3, 18}, {4, -40}});
    Strength s;
    s.variety = 15;
    SearchLimits l;
    limitSearch(s, l, 0);
    EXPECT_GE(l.multiPv, 3) << "enough lines to choose from";
    std::set<Move> seen;
    uint64_t random = 99;
    for (int i = 0; i < 200; i++) seen.insert(chooseMove(s, t, 2, random));
    EXPECT_EQ(seen, (std::set<Move>{1, 2, 3})) << "within 15 of the best, and all of them";
    // Later in the game the best line only, and no extra lines are searched.
    SearchLimits later;
    limitSearch(s, later, 60);
    EXPECT_EQ(later.multiPv, 1);
    for (int i = 0; i < 50; i++) EXPECT_EQ(chooseMove(s, t, 60, random), 1u);
}
