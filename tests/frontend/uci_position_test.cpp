// "position" lines applied in the process: a refused line restores every
// table it touched, and a game longer than the record is re-based without
// losing the positions the repetition rule still needs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/position.h"
#include "frontend/game.h"
#include "frontend/uci.h"
#include "search/ordering.h"
#include "support/engine_setup.h"

namespace {

int apply(const std::string& line) {
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back(0);
    return uciPosition(buf.data());
}

std::string shuffles(int plies) {
    static const char* const cycle[] = {" g1f3", " g8f6", " f3g1", " f6g8"};
    std::string s;
    for (int i = 0; i < plies; i++) s += cycle[i % 4];
    return s;
}

class UciPosition : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        initEngineTables();
        uciStart();
    }
};

TEST_F(UciPosition, RefusedLineRestoresEverythingItTouched) {
    ASSERT_EQ(apply("startpos moves e2e4 e7e5 g1f3"), POSITION_SET);
    killer[3] = 12345;
    const BoardSnapshot board = snapshot();
    std::vector<uint64_t> records(mstack, mstack + 1024), keys(hstack, hstack + 1024);
    std::vector<Move> killers(killer, killer + 128);
    const int setup = setupPly;

    // Three new moves are played (and age the ordering tables) before the
    // fourth is found illegal.
    EXPECT_EQ(apply("startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 c4c5"), POSITION_ILLEGAL_MOVE);
    EXPECT_EQ(apply("fen 8/8/8/8/8/8/8/8 w - - 0 1 moves e2e4"), POSITION_BAD_FEN);
    EXPECT_TRUE(snapshot() == board);
    EXPECT_EQ(setupPly, setup);
    EXPECT_TRUE(std::equal(records.begin(), records.end(), mstack));
    EXPECT_TRUE(std::equal(keys.begin(), keys.end(), hstack));
    EXPECT_TRUE(std::equal(killers.begin(), killers.end(), killer));
    // The refused line left no trace: the same game goes on move by move.
    EXPECT_EQ(apply("startpos moves e2e4 e7e5 g1f3 b8c6"), POSITION_SET);
}

TEST_F(UciPosition, LongGameIsRebasedKeepingItsRepetitions) {
    // Knight moves up to ply 944, two pawn moves, then six more rounds of the
    // knights: the position after the pawn moves comes back six times, the
    // last three after the record ran full at ply 959.
    const std::string line = "startpos moves" + shuffles(944) + " e2e3 e7e6" + shuffles(24);
    ASSERT_EQ(apply(line), POSITION_SET);
    EXPECT_LT(plyIndex(), MAX_GAME_PLY);
    EXPECT_EQ(plyIndex() % 2, 0) << "white to move at an even ply";
    EXPECT_EQ(halfmoves(), 24);
    EXPECT_EQ(isDraw(repetitionKey(onmove), 6), DRAW_REPETITION);
    EXPECT_EQ(isDraw(repetitionKey(onmove), 7), DRAW_NONE);
    const BoardSnapshot got = snapshot();
    setPosition("rnbqkbnr/pppp1ppp/4p3/8/8/4P3/PPPP1PPP/RNBQKBNR w KQkq - 0 1");
    const BoardSnapshot want = snapshot();
    EXPECT_EQ(got.hashb, want.hashb);
    EXPECT_EQ(got.flags, want.flags);
    EXPECT_EQ(std::memcmp(got.colorb, want.colorb, sizeof(got.colorb)), 0);
    EXPECT_EQ(std::memcmp(got.pieceb, want.pieceb, sizeof(got.pieceb)), 0);
    // Grown past the record again and again, it stays inside the tables.
    for (int n = 1000; n <= 4000; n += 1000) ASSERT_EQ(apply("startpos moves" + shuffles(n)), POSITION_SET) << n;
    EXPECT_LT(plyIndex(), MAX_GAME_PLY);
}

}  // namespace
