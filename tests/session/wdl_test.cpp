// The chances a score stands for: whole, symmetric between the sides, rising
// with the score, certain at a mate, and drawish late in long games, as the
// engine's games were, for the model of each search.
#include <gtest/gtest.h>

#include "search/quiesce.h"
#include "session/wdl.h"

using namespace kelvaris;

static const SearchProfile searches[] = {SearchProfile::Classic, SearchProfile::Extended};

TEST(Wdl, ChancesAreWholeSymmetricAndRiseWithTheScore) {
    for (SearchProfile s : searches)
    for (int ply = 0; ply <= 600; ply += 7) {
        Wdl last{-1, 0, 1001};
        for (int cp = -3000; cp <= 3000; cp += 25) {
            const Wdl w = wdlOf(cp, ply, s), mirror = wdlOf(-cp, ply, s);
            ASSERT_EQ(w.win + w.draw + w.loss, 1000) << cp << " at ply " << ply;
            ASSERT_GE(w.draw, 0) << cp << " at ply " << ply;
            ASSERT_GE(w.win, 0);
            ASSERT_GE(w.loss, 0);
            EXPECT_EQ(w.win, mirror.loss) << cp << " at ply " << ply;
            EXPECT_GE(w.win, last.win) << cp << " at ply " << ply;
            EXPECT_LE(w.loss, last.loss) << cp << " at ply " << ply;
            last = w;
        }
        EXPECT_EQ(wdlOf(0, ply, s).win, wdlOf(0, ply, s).loss);
        EXPECT_GT(wdlOf(0, ply, s).draw, 0);
        EXPECT_GT(wdlOf(3000, ply, s).win, 990) << "ply " << ply;
    }
}

TEST(Wdl, MatesAreCertainAndLongGamesDrawish) {
    for (SearchProfile s : searches) {
        for (int ply : {0, 50, 400}) {
            EXPECT_EQ(wdlOf(INF - 5, ply, s).win, 1000);
            EXPECT_EQ(wdlOf(-(INF - 8), ply, s).loss, 1000);
        }
        // Late in a game a small edge is worth less than in the middle game.
        EXPECT_LT(wdlOf(100, 200, s).win, wdlOf(100, 60, s).win);
        EXPECT_GT(wdlOf(0, 200, s).draw, wdlOf(0, 30, s).draw);
    }
}
