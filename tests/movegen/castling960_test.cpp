// Which Chess960 castlings the generators produce: the squares both pieces
// cross must be empty but for the two of them, the king must not be in
// check, cross or land on an attacked square, and the rook's leaving counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "movegen/generate.h"
#include "movegen/perft.h"
#include "support/engine_setup.h"

namespace {

// The castlings of the side to move, in coordinate text, sorted.
std::string castlings() {
    Move list[MAX_MOVES];
    const int n = generateLegal(pos, pos.onmove, list);
    std::vector<std::string> found;
    for (int i = 0; i < n; i++)
        if (isRookCastle(list[i])) found.push_back(moveText(list[i]));
    std::sort(found.begin(), found.end());
    std::string out;
    for (const std::string& m : found) out += (out.empty() ? "" : " ") + m;
    return out;
}

TEST(Castling960, OnlyWhereEveryRuleAllows) {
    struct Case {
        const char* what;
        const char* fen;
        const char* expected;
    };
    const Case cases[] = {
        {"both ways from the start of normal chess", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1a1 e1h1"},
        {"king on g1: the king stays", "4k3/8/8/8/8/8/8/6KR w K - 0 1", "g1h1"},
        {"king on g1, f1 taken", "4k3/8/8/8/8/8/8/5NKR w K - 0 1", ""},
        {"the rook's f1 attacked does not matter", "4k3/8/b7/8/8/8/8/6KR w K - 0 1", "g1h1"},
        {"king and rook swap", "4k3/8/8/8/8/8/8/5KR1 w K - 0 1", "f1g1"},
        {"king b1 over its rook c1", "4k3/8/8/8/8/8/8/1KR5 w K - 0 1", "b1c1"},
        {"the king stands on the rook's d1", "4k3/8/8/8/8/8/8/1R1K4 w Q - 0 1", "d1b1"},
        {"a knight on the king's way", "4k3/8/8/8/8/8/8/1KR2N2 w K - 0 1", ""},
        {"b1 on the rook's way only", "4k3/8/8/8/8/8/8/RN4K1 w Q - 0 1", ""},
        {"b1 free", "4k3/8/8/8/8/8/8/R5K1 w Q - 0 1", "g1a1"},
        {"the normal b1 may be attacked", "4k3/8/8/8/8/n7/8/R3K2R w KQ - 0 1", "e1a1 e1h1"},
        {"a square the king crosses attacked", "4r1k1/8/8/8/8/8/8/1K5R w K - 0 1", ""},
        {"where the king lands attacked", "k5r1/8/8/8/8/8/8/1K5R w K - 0 1", ""},
        {"in check", "kr6/8/8/8/8/8/8/1K5R w K - 0 1", ""},
        {"the leaving rook opens the rank to c1", "4k3/8/8/8/8/8/8/rR1K4 w Q - 0 1", ""},
        {"the same without the black rook", "4k3/8/8/8/8/8/8/1R1K4 w Q - 0 1", "d1b1"},
        {"a king on c1 that stays, rook b1, bishop a1", "4k3/8/8/8/8/8/8/bRK5 w Q - 0 1", "c1b1"},
        {"a king on c1 that stays, rook b1, rook a1", "4k3/8/8/8/8/8/8/rRK5 w Q - 0 1", ""},
        {"black", "rk4r1/8/8/8/8/8/8/4K3 b kq - 0 1", "b8a8 b8g8"},
        {"black, the right of one rook only", "rk4r1/8/8/8/8/8/8/4K3 b g - 0 1", "b8g8"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::string(tc.what) + ": " + tc.fen);
        setPosition(tc.fen, true);
        EXPECT_EQ(castlings(), tc.expected);
    }
}

// The same board read as normal chess castles the king's two steps, and
// read as Chess960 by the king taking its rook; the trees are the same.
TEST(Castling960, NormalChessReadEitherWayCountsAlike) {
    const char* const fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    setPosition(fen);
    const uint64_t normal = perft(pos, WHITE, 3, 0);
    setPosition(fen, true);
    EXPECT_EQ(perft(pos, WHITE, 3, 0), normal);
    EXPECT_EQ(normal, 97862u);
}

}  // namespace
