// Who attacks a square, which pieces are pinned, and on which line two squares lie.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "board/queries.h"
#include "board_check.h"
#include "movegen/generate.h"
#include "support/engine_setup.h"

namespace {

using board_check::lineAttacks;

// Checks the attack, pin and line queries on small positions, then all but getDir against slow
// answers during random games. The attack queries differ in what they count: reach leaves out
// pawns and kings, attacked adds the pawns, and battacked adds the king too but answers only 1 or
// 0. Their colour argument is the side under attack, whereas pinnedPieces takes the colour of the
// pinning side. Fast and slow answers read the same shared pos, so they are compared between
// moves, never across one.
class Queries : public ::testing::Test {
  protected:
    void SetUp() override { initEngineTables(); }
};

TEST_F(Queries, PawnsAttackForwardOnly) {
    setPosition("4k3/8/8/3p4/8/8/8/4K3 w - - 0 1");
    // A black pawn on d5 attacks c4 and e4, but neither e6 behind it nor d4 straight ahead.
    EXPECT_EQ(battacked(pos, sq("e4"), WHITE), 1);
    EXPECT_EQ(battacked(pos, sq("c4"), WHITE), 1);
    EXPECT_EQ(battacked(pos, sq("e6"), WHITE), 0);
    EXPECT_EQ(battacked(pos, sq("d4"), WHITE), 0);
    EXPECT_EQ(battacked(pos, sq("e4"), BLACK), 0);  // its own pawn is no attacker

    setPosition("4k3/8/8/8/8/3P4/8/4K3 w - - 0 1");
    EXPECT_EQ(battacked(pos, sq("e4"), BLACK), 1);
    EXPECT_EQ(battacked(pos, sq("c2"), BLACK), 0);
}

TEST_F(Queries, TheOwnKingBlocksTheLineBehindIt) {
    setPosition("4q3/8/8/8/4K3/8/8/k7 w - - 0 1");
    EXPECT_EQ(battacked(pos, sq("e5"), WHITE), 1);
    EXPECT_EQ(battacked(pos, sq("e3"), WHITE), 0);
    // Occupancy comes from the colour boards, so lifting the king out of its own one opens the
    // file. Without this, e3 would look free to a king on e4 although the queen on e8 covers it
    // once the king steps back. The second xor restores the board.
    pos.colorb[WHITE] ^= BIT[sq("e4")];
    EXPECT_EQ(battacked(pos, sq("e3"), WHITE), 1);
    pos.colorb[WHITE] ^= BIT[sq("e4")];
}

TEST_F(Queries, PawnAndKingAreOutsideReach) {
    setPosition("8/8/8/2k1p3/8/8/8/7K w - - 0 1");
    const int d4 = sq("d4");
    // The pawn on e5 and the king on c5 both attack d4, so one square tells the queries apart:
    // reach finds nothing, attacked the pawn, and battacked gives 1.
    EXPECT_EQ(reach(pos, d4, WHITE), 0u);
    EXPECT_EQ(attacked(pos, d4, WHITE), BIT[sq("e5")]);
    EXPECT_EQ(battacked(pos, d4, WHITE), 1);
    EXPECT_EQ(battacked(pos, sq("b3"), WHITE), 0);
    EXPECT_EQ(battacked(pos, sq("b4"), WHITE), 1);  // the king alone
    EXPECT_EQ(attacked(pos, sq("b4"), WHITE), 0u);
}

TEST_F(Queries, PinsOnRanksFilesAndDiagonals) {
    struct Case {
        const char* fen;
        const char* king;
        int pinner;
        u64 pinned;
    };
    // The result is a set that may join several lines: with a bishop on h8 and a rook on h1, b2
    // and d1 are both pinned to a1.
    const Case cases[] = {
        {"4r2k/8/8/8/4N3/8/8/4K3 w - - 0 1", "e1", BLACK, squares({"e4"})},
        {"4r2k/8/4B3/8/4N3/8/8/4K3 w - - 0 1", "e1", BLACK, 0},  // two pieces between
        {"4r2k/8/8/8/4n3/8/8/4K3 w - - 0 1", "e1", BLACK, 0},    // a black knight is no pin
        {"7q/8/8/8/8/2N5/8/K5k1 w - - 0 1", "a1", BLACK, squares({"c3"})},
        {"6kb/8/8/8/8/8/1N6/K2R3r w - - 0 1", "a1", BLACK, squares({"b2", "d1"})},
        // The queen pins along either kind of line.
        {"6kq/8/8/8/8/8/1N6/K7 w - - 0 1", "a1", BLACK, squares({"b2"})},
        {"6k1/8/8/8/8/8/8/K1N4q w - - 0 1", "a1", BLACK, squares({"c1"})},
        // A checker with nothing between pins nothing.
        {"4k3/8/8/8/8/8/1B6/K6q w - - 0 1", "a1", BLACK, 0},
        // Sliders pin only along their own kind of line.
        {"6kr/8/8/8/8/8/1N6/K7 w - - 0 1", "a1", BLACK, 0},
        {"4b2k/8/8/8/4N3/8/8/4K3 w - - 0 1", "e1", BLACK, 0},
        // The same for the other colour's king.
        {"4k3/8/2n5/8/B7/8/8/4K3 b - - 0 1", "e8", WHITE, squares({"c6"})},
        {"4k3/3n4/2n5/8/B7/8/8/4K3 b - - 0 1", "e8", WHITE, 0},
    };
    for (const Case& c : cases) {
        setPosition(c.fen);
        EXPECT_EQ(pinnedPieces(pos, sq(c.king), c.pinner), c.pinned) << c.fen;
    }
}

TEST_F(Queries, LineDirections) {
    struct Case {
        const char *a, *b;
        int dir;
    };
    // On DIR_45 file and rank rise together; on DIR_135 one rises as the other falls. d4 and g7
    // are given both ways round because the order must not matter.
    const Case cases[] = {{"e1", "e8", DIR_FILE}, {"a1", "h1", DIR_RANK}, {"a1", "h8", DIR_45},
                          {"h1", "a8", DIR_135},  {"c1", "a3", DIR_135},  {"h8", "a1", DIR_45},
                          {"d4", "g7", DIR_45},   {"g7", "d4", DIR_45},   {"b6", "e3", DIR_135},
                          {"c5", "c2", DIR_FILE}, {"h4", "b4", DIR_RANK}};
    for (const Case& c : cases) EXPECT_EQ(getDir(sq(c.a), sq(c.b)), c.dir) << c.a << c.b;
}

// Slow answers from the pieces themselves, to compare every query with on
// many positions reached by random play.
u64 slowAttackers(int s, int c, bool withPawns, bool withKing) {
    // c is the side under attack, so e holds the possible attackers. For pieces it is enough to
    // look outward from s, since their lines and leaps work equally in both directions.
    const u64 o = occupied(pos), e = pos.colorb[c ^ 1];
    u64 r = 0;
    const u64 straight = lineAttacks(0, s, o) | lineAttacks(1, s, o);
    const u64 diagonal = lineAttacks(2, s, o) | lineAttacks(3, s, o);
    r |= straight & e & (pos.pieceb[ROOK] | pos.pieceb[QUEEN]);
    r |= diagonal & e & (pos.pieceb[BISHOP] | pos.pieceb[QUEEN]);
    r |= board_check::leaps(s, board_check::KNIGHT_D, 8) & e & pos.pieceb[KNIGHT];
    if (withKing) r |= board_check::leaps(s, board_check::KING_D, 8) & e & pos.pieceb[KING];
    if (withPawns) {
        u64 pawns = e & pos.pieceb[PAWN];
        while (pawns) {
            const int p = pullLsb(&pawns);
            // Pawn attacks have a direction, so this part starts from the pawn: a black pawn on d5
            // looks one rank down and finds e4. Comparing file numbers keeps a pawn on the h-file
            // from reaching the a-file.
            const int ahead = c == WHITE ? -1 : 1;  // the attacker is c's opponent
            const int r2 = rankOf(p) + ahead;
            if (r2 == rankOf(s) && (fileOf(p) - fileOf(s) == 1 || fileOf(s) - fileOf(p) == 1)) r |= BIT[p];
        }
    }
    return r;
}

// Looks from k in eight directions for the first man and the next one behind it. The first is
// pinned if it belongs to the side against c and the second is a piece of c that slides along that
// line: with k on e1, a white knight on e4 and a black rook on e8, the result is e4. Nothing
// requires a king on k, so the random games can ask about all 64 squares.
u64 slowPinned(int k, int c) {
    u64 result = 0;
    const u64 o = occupied(pos);
    for (int line = 0; line < 4; line++) {
        const u64 sliders = pos.colorb[c] & (pos.pieceb[QUEEN] | pos.pieceb[line < 2 ? ROOK : BISHOP]);
        for (int dir = 0; dir < 2; dir++) {
            u64 second = 0;
            const u64 ray = board_check::slide(k, o, board_check::LINE_DIRS[line][dir][0],
                                               board_check::LINE_DIRS[line][dir][1], &second);
            const u64 first = ray & o;
            if (first & pos.colorb[c ^ 1] && second & sliders) result |= first;
        }
    }
    return result;
}

TEST_F(Queries, AllQueriesAgreeWithSlowAnswersInRandomGames) {
    const char* starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    std::mt19937 rng(5);
    long positions = 0;
    for (const char* fen : starts) {
        for (int game = 0; game < 8; game++) {
            setPosition(fen);
            int side = pos.onmove;
            std::vector<Move> played;
            for (int ply = 0; ply < 120; ply++) {
                for (int s = 0; s < 64; s++) {
                    for (int c = 0; c < 2; c++) {
                        ASSERT_EQ(reach(pos, s, c), slowAttackers(s, c, false, false)) << fen << " ply " << ply;
                        ASSERT_EQ(attacked(pos, s, c), slowAttackers(s, c, true, false)) << fen << " ply " << ply;
                        ASSERT_EQ(battacked(pos, s, c), slowAttackers(s, c, true, true) ? 1 : 0)
                            << fen << " ply " << ply;
                        ASSERT_EQ(pinnedPieces(pos, s, c), slowPinned(s, c)) << fen << " ply " << ply << " sq " << s;
                    }
                }
                positions++;
                Move list[MAX_MOVES];
                int n = 0;
                generate(pos, attacked(pos, pos.kingpos[side], side), side, list, &n, 1, 1);
                if (n == 0) break;
                const Move m = list[rng() % n];
                doMove(pos, m, side);
                played.push_back(m);
                side ^= 1;
            }
            while (!played.empty()) {
                side ^= 1;
                undoMove(pos, played.back(), side);
                played.pop_back();
            }
        }
    }
    // Four starts, eight games each and at most 120 plies allow up to 3840 positions; the floor
    // catches games that end too early to compare much.
    EXPECT_GT(positions, 1000);
}

}  // namespace
