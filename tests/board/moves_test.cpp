// The move word, making and taking back moves, and the undo record.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/moves.h"
#include "board/queries.h"
#include "board_check.h"
#include "movegen/generate.h"
#include "support/engine_setup.h"

namespace {

using board_check::positionIsConsistent;

// Exercises the 22-bit move word, doMove and undoMove, and the 64-bit record that links them.
// doMove files the old count, flags and material together with the move in mstack under the ply
// index before the move; taking back relies on that record, so moves must be undone in reverse
// order and with the same side. The make-and-undo tests set up a FEN, take a snapshot, make the
// move, check single fields and the board's consistency, then undo and compare with the snapshot.
// Later tests run the stacks over their end and play long random games.
class Moves : public ::testing::Test {
  protected:
    void SetUp() override { initEngineTables(); }
};

TEST_F(Moves, WordLayout) {
    // From takes bits 0 to 5, to bits 6 to 11, promotion 12 to 14, piece 15 to 17, side bit 18 and
    // capture 19 to 21. Zero in the promotion or capture field means there is none.
    EXPECT_EQ(makeMove(12, 28, 0, PAWN, WHITE, 0), 12u | 28u << 6 | 1u << 15);
    EXPECT_EQ(makeMove(4, 6, 0, KING, WHITE, 0), 4u | 6u << 6 | 3u << 15);
    const Move m = 12u | 3u << 6 | 7u << 12 | 1u << 15 | 1u << 18 | 6u << 19;
    EXPECT_EQ(makeMove(12, 3, QUEEN, PAWN, BLACK, ROOK), m);
    EXPECT_EQ(FROM(m), 12);
    EXPECT_EQ(TO(m), 3);
    EXPECT_EQ(PROM(m), QUEEN);
    EXPECT_EQ(PIECE(m), PAWN);
    EXPECT_EQ(ONMV(m), BLACK);
    EXPECT_EQ(CAP(m), ROOK);
    // The widest word stays inside 22 bits.
    const Move widest = makeMove(63, 63, 7, 7, 1, 7);
    EXPECT_EQ(widest, MOVE_MASK);
    EXPECT_EQ(FROM(widest), 63);
    EXPECT_EQ(CAP(widest), 7);
}

TEST_F(Moves, CastlingIsAKingMoveOfTwoFiles) {
    EXPECT_TRUE(isCastling(makeMove(sq("e1"), sq("g1"), 0, KING, WHITE, 0)));
    EXPECT_TRUE(isCastling(makeMove(sq("e1"), sq("c1"), 0, KING, WHITE, 0)));
    EXPECT_TRUE(isCastling(makeMove(sq("e8"), sq("g8"), 0, KING, BLACK, 0)));
    EXPECT_TRUE(isCastling(makeMove(sq("e8"), sq("c8"), 0, KING, BLACK, 0)));
    // Both piece and distance count: e1 to f1 is one file, e1 to d2 changes rank, and a rook
    // moving two files is not castling.
    EXPECT_FALSE(isCastling(makeMove(sq("e1"), sq("f1"), 0, KING, WHITE, 0)));
    EXPECT_FALSE(isCastling(makeMove(sq("e1"), sq("d2"), 0, KING, WHITE, 0)));
    EXPECT_FALSE(isCastling(makeMove(sq("a1"), sq("c1"), 0, ROOK, WHITE, 0)));
}

TEST_F(Moves, PawnDoubleStepSetsTheSquarePassedOver) {
    setPosition(sfen);
    const BoardSnapshot start = snapshot();
    const Move e2e4 = makeMove(sq("e2"), sq("e4"), 0, PAWN, WHITE, 0);
    doMove(pos, e2e4, WHITE);
    // 0x3c0 is all four castling rights and 20 is e3, the square between 12 and 28. They share one
    // word, so setting the square must leave the rights alone.
    EXPECT_EQ(pos.flags, 0x3c0 | 20);
    EXPECT_EQ(halfmoves(pos), 0);
    EXPECT_EQ(plyIndex(pos), 1);
    EXPECT_TRUE(positionIsConsistent());
    // The next move of any kind clears the square again.
    const Move nf6 = makeMove(sq("g8"), sq("f6"), 0, KNIGHT, BLACK, 0);
    doMove(pos, nf6, BLACK);
    EXPECT_EQ(pos.flags, 0x3c0);
    // count keeps the halfmove counter above ten bits of ply: one quiet move since the pawn moved,
    // and two plies in all, give 1 * 1024 + 2.
    EXPECT_EQ(pos.count, 1024 + 2);
    undoMove(pos, nf6, BLACK);
    undoMove(pos, e2e4, WHITE);
    EXPECT_EQ(pos.flags, 0x3c0);
    EXPECT_EQ(pos.count, 0);
    EXPECT_TRUE(snapshot() == start);
}

TEST_F(Moves, QuietMoveCountsAPlyAndAHalfmove) {
    setPosition(sfen);
    doMove(pos, makeMove(sq("g1"), sq("f3"), 0, KNIGHT, WHITE, 0), WHITE);
    EXPECT_EQ(pos.count, 1025);
    EXPECT_TRUE(positionIsConsistent());
}

TEST_F(Moves, CastlingMovesTheRookAndTakesBothRights) {
    struct Case {
        const char* fen;
        const char *from, *to, *rookFrom, *rookTo;
        int side, flagsAfter;
    };
    const char* w = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char* b = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
    // Each row starts with all four rights, so flagsAfter is what the other side keeps; the right
    // for the unused wing must go as well.
    const Case cases[] = {
        {w, "e1", "g1", "h1", "f1", WHITE, CASTLE_BK | CASTLE_BQ},
        {w, "e1", "c1", "a1", "d1", WHITE, CASTLE_BK | CASTLE_BQ},
        {b, "e8", "g8", "h8", "f8", BLACK, CASTLE_WK | CASTLE_WQ},
        {b, "e8", "c8", "a8", "d8", BLACK, CASTLE_WK | CASTLE_WQ},
    };
    for (const Case& c : cases) {
        setPosition(c.fen);
        const BoardSnapshot before = snapshot();
        const Move m = makeMove(sq(c.from), sq(c.to), 0, KING, c.side, 0);
        doMove(pos, m, c.side);
        EXPECT_EQ(pos.kingpos[c.side], sq(c.to)) << c.to;
        EXPECT_TRUE(pos.pieceb[ROOK] & pos.colorb[c.side] & BIT[sq(c.rookTo)]) << c.to;
        EXPECT_FALSE(occupied(pos) & BIT[sq(c.rookFrom)]) << c.to;
        EXPECT_FALSE(occupied(pos) & BIT[sq(c.from)]) << c.to;
        EXPECT_EQ(pos.flags, c.flagsAfter) << c.to;
        EXPECT_EQ(halfmoves(pos), 1) << c.to;
        EXPECT_TRUE(positionIsConsistent()) << c.to;
        undoMove(pos, m, c.side);
        EXPECT_TRUE(snapshot() == before) << c.to;
    }
}

TEST_F(Moves, RightsFollowKingsAndRooks) {
    struct Case {
        const char* fen;
        Move m;
        int flagsAfter;
    };
    const char* w = "r3k2r/8/8/8/8/8/1B6/R3K2R w KQkq - 0 1";
    // A right goes when its corner is the from or the to square. h1 takes h8 touches two corners
    // and costs both sides their king-side right, while h2 to h1 puts a rook on its corner without
    // bringing back a right already lost.
    const Case cases[] = {
        // A rook taken on its corner removes that right.
        {w, makeMove(sq("b2"), sq("h8"), 0, BISHOP, WHITE, ROOK), 0x3c0 & ~CASTLE_BK},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", makeMove(sq("a8"), sq("a1"), 0, ROOK, BLACK, ROOK),
         CASTLE_WK | CASTLE_BK},
        {w, makeMove(sq("h1"), sq("h8"), 0, ROOK, WHITE, ROOK), CASTLE_WQ | CASTLE_BQ},
        // A rook leaving its corner.
        {w, makeMove(sq("a1"), sq("b1"), 0, ROOK, WHITE, 0), 0x3c0 & ~CASTLE_WQ},
        {w, makeMove(sq("h1"), sq("g1"), 0, ROOK, WHITE, 0), 0x3c0 & ~CASTLE_WK},
        // A rook taken elsewhere, and a rook moving elsewhere, change nothing.
        {"r3k2r/8/8/8/3r4/8/1B6/R3K2R w KQkq - 0 1", makeMove(sq("b2"), sq("d4"), 0, BISHOP, WHITE, ROOK), 0x3c0},
        {"r3k2r/8/8/8/8/8/1B5R/R3K3 w Qkq - 0 1", makeMove(sq("h2"), sq("h1"), 0, ROOK, WHITE, 0),
         CASTLE_WQ | CASTLE_BK | CASTLE_BQ},
        // A king step takes both rights of its side.
        {w, makeMove(sq("e1"), sq("f1"), 0, KING, WHITE, 0), CASTLE_BK | CASTLE_BQ},
        {"r3k2r/8/8/8/8/8/1B6/R3K2R b KQkq - 0 1", makeMove(sq("e8"), sq("d7"), 0, KING, BLACK, 0),
         CASTLE_WK | CASTLE_WQ},
    };
    for (const Case& c : cases) {
        setPosition(c.fen);
        const BoardSnapshot before = snapshot();
        doMove(pos, c.m, ONMV(c.m));
        EXPECT_EQ(pos.flags, c.flagsAfter) << c.fen << " " << moveText(c.m);
        EXPECT_TRUE(positionIsConsistent()) << c.fen << " " << moveText(c.m);
        undoMove(pos, c.m, ONMV(c.m));
        EXPECT_TRUE(snapshot() == before) << c.fen << " " << moveText(c.m);
    }
}

TEST_F(Moves, EnPassantTakesThePawnBesideTheTarget) {
    struct Case {
        const char* fen;
        Move step, take;
        const char* victim;
        int matChange;
    };
    // The capture field holds ENP because the pawn taken does not stand on the target square: e5
    // to d6 removes the pawn on d5.
    const Case cases[] = {
        {"4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", makeMove(sq("d7"), sq("d5"), 0, PAWN, BLACK, 0),
         makeMove(sq("e5"), sq("d6"), 0, PAWN, WHITE, ENP), "d5", 100},
        {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", makeMove(sq("e2"), sq("e4"), 0, PAWN, WHITE, 0),
         makeMove(sq("d4"), sq("e3"), 0, PAWN, BLACK, ENP), "e4", -100},
    };
    for (const Case& c : cases) {
        setPosition(c.fen);
        const BoardSnapshot start = snapshot();
        doMove(pos, c.step, ONMV(c.step));
        // The step must leave the capture's target in the low bits of the state word: d7 to d5
        // leaves d6.
        EXPECT_EQ(pos.flags & EP_MASK, TO(c.take)) << c.fen;
        // A second snapshot lets each undo be checked alone; the first one has to bring back the
        // en-passant square as well as the pawn.
        const BoardSnapshot mid = snapshot();
        const int matBefore = pos.mat;
        doMove(pos, c.take, ONMV(c.take));
        EXPECT_FALSE(occupied(pos) & BIT[sq(c.victim)]) << c.fen;
        EXPECT_EQ(pos.pieceb[PAWN], BIT[TO(c.take)]) << c.fen;
        EXPECT_EQ(pos.mat, matBefore + c.matChange) << c.fen;
        EXPECT_EQ(halfmoves(pos), 0) << c.fen;
        EXPECT_TRUE(positionIsConsistent()) << c.fen;
        undoMove(pos, c.take, ONMV(c.take));
        EXPECT_TRUE(snapshot() == mid) << c.fen;
        undoMove(pos, c.step, ONMV(c.step));
        EXPECT_TRUE(snapshot() == start) << c.fen;
    }
}

TEST_F(Moves, PromotionsChangeMaterialByTheNewPiece) {
    // Indexed by piece code, an entry is the new piece's value less the pawn's 100. A queen gives
    // 950 - 100 = 850, so mat goes from 100 to 950.
    const int gain[8] = {0, 0, 190, 0, 0, 210, 400, 850};
    for (int piece : {KNIGHT, BISHOP, ROOK, QUEEN}) {
        setPosition("2k5/4P3/8/8/8/8/8/4K3 w - - 5 40");
        const BoardSnapshot before = snapshot();
        const Move m = makeMove(sq("e7"), sq("e8"), piece, PAWN, WHITE, 0);
        doMove(pos, m, WHITE);
        EXPECT_EQ(pos.mat, 100 + gain[piece]) << piece;
        EXPECT_EQ(pos.pieceb[PAWN], 0u) << piece;
        EXPECT_EQ(pos.pieceb[piece], BIT[sq("e8")]) << piece;
        EXPECT_EQ(halfmoves(pos), 0) << piece;
        EXPECT_TRUE(positionIsConsistent()) << piece;
        undoMove(pos, m, WHITE);
        EXPECT_TRUE(snapshot() == before) << piece;
    }
    // Black's pawn takes a rook on d1 and becomes a queen: the rook and the
    // pawn leave white's and black's sums, the queen joins black's.
    setPosition("4k3/8/8/8/8/8/4p3/3RK3 b - - 0 1");
    const BoardSnapshot before = snapshot();
    // White's rook, 500, stands against black's pawn, 100. The capture removes the 500 and the
    // promotion turns -100 into -950.
    ASSERT_EQ(pos.mat, 400);
    const Move m = makeMove(sq("e2"), sq("d1"), QUEEN, PAWN, BLACK, ROOK);
    doMove(pos, m, BLACK);
    EXPECT_EQ(pos.mat, -950);
    EXPECT_EQ(identPiece(pos, sq("d1")), QUEEN);
    EXPECT_TRUE(pos.colorb[BLACK] & BIT[sq("d1")]);
    EXPECT_TRUE(positionIsConsistent());
    undoMove(pos, m, BLACK);
    EXPECT_TRUE(snapshot() == before);
}

TEST_F(Moves, UndoRecordLayout) {
    setPosition("r2qk2r/8/8/8/4P3/8/8/R3K2R b KQkq e3 13 40");
    ASSERT_EQ(pos.mat, -850);
    ASSERT_EQ(pos.flags, 0x3c0 | 20);
    // Both are read before the move, since the record is filed under the old ply. Halfmove 13 at
    // black's move 40 gives ply 79 and count 13 * 1024 + 79 = 13391.
    const int ply = plyIndex(pos), countBefore = pos.count;
    const Move m = makeMove(sq("e8"), sq("f8"), 0, KING, BLACK, 0);
    doMove(pos, m, BLACK);
    const uint64_t r = pos.mstack[ply];
    // The record fills all 64 bits: 17 for count, 10 for flags, 15 for material and 22 for the
    // move. Material has 16384 added so that it is stored without a sign; -850 becomes 15534.
    EXPECT_EQ(r & 0x1ffff, static_cast<uint64_t>(countBefore));
    EXPECT_EQ((r >> 17) & 0x3ff, static_cast<uint64_t>(0x3c0 | 20));
    EXPECT_EQ((r >> 27) & 0x7fff, static_cast<uint64_t>(16384 - 850));
    EXPECT_EQ(r >> 42, static_cast<uint64_t>(m));
    EXPECT_EQ(recordMove(r), m);

    // The extremes of each field survive the round trip through a record.
    const int counts[] = {0, 127 * 1024 + 1023, 100 * 1024 + 959};
    const int flagValues[] = {0, 0x3ff, 0x3c0 | 44};
    const int mats[] = {-16384, 16383, 0, -1};
    for (int c : counts)
        for (int f : flagValues)
            for (int v : mats) {
                pos.count = c;
                pos.flags = f;
                pos.mat = v;
                const uint64_t rec = makeRecord(pos, MOVE_MASK);
                // 12345 is in none of the lists, so a field that restoreFromRecord did not write
                // would show.
                pos.count = pos.flags = pos.mat = 12345;
                restoreFromRecord(pos, rec);
                ASSERT_EQ(pos.count, c);
                ASSERT_EQ(pos.flags, f);
                ASSERT_EQ(pos.mat, v);
                ASSERT_EQ(recordMove(rec), MOVE_MASK);
            }
}

// The stacks wrap at 1024 plies: a move at the last index writes the last
// record, the ply field carries over to 0, and the take-back at index 0
// finds that record again. Nothing outside the stacks is touched.
TEST_F(Moves, StacksWrapAtTheLastPly) {
    const Move moves[] = {makeMove(sq("g1"), sq("f3"), 0, KNIGHT, WHITE, 0),
                          makeMove(sq("e2"), sq("e4"), 0, PAWN, WHITE, 0)};
    for (Move m : moves) {
        setPosition(sfen);
        // Halfmove 3 at ply 1023 is set by hand, because reading a FEN holds the ply to 959 at
        // most.
        pos.count = 3 * 1024 + 1023;
        const BoardSnapshot before = snapshot();
        // Cleared so that a record written to index 0 instead of 1023 would be seen.
        pos.mstack[0] = 0;
        doMove(pos, m, WHITE);
        EXPECT_EQ(recordMove(pos.mstack[1023]), m);
        EXPECT_EQ(pos.mstack[0], 0u);
        EXPECT_EQ(plyIndex(pos), 0);
        // The test stores the new key itself before asking for a draw. At index 0 there is no
        // lower entry to look back to.
        pos.hstack[plyIndex(pos)] = repetitionKey(pos, BLACK);
        EXPECT_EQ(isDraw(pos, pos.hstack[plyIndex(pos)], 1), DRAW_NONE);
        undoMove(pos, m, WHITE);
        EXPECT_TRUE(snapshot() == before) << moveText(m);
    }
}

// Keeps the text before the first semicolon of each line, skipping empty lines and those starting
// with #. A line without a semicolon is taken whole, as find then returns npos. A file that cannot
// be opened gives an empty list, which the caller must check for.
std::vector<std::string> suiteFens() {
    std::vector<std::string> fens;
    std::ifstream in(std::string(KELVARIS_TEST_DATA) + "/perft/suite.epd");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        fens.push_back(line.substr(0, line.find(';')));
    }
    return fens;
}

// Random legal games from many positions, taken back move by move: every
// step back must give the exact earlier position, and every position on the
// way must keep the board's invariants, the key included.
TEST_F(Moves, RandomGamesTakeBackExactly) {
    const std::vector<std::string> fens = suiteFens();
    ASSERT_GE(fens.size(), 10u) << "perft suite not found under " << KELVARIS_TEST_DATA;
    // With a fixed seed the choices repeat from run to run, so the minimum counts at the end do
    // not depend on luck.
    std::mt19937 rng(12345);
    long made = 0, captures = 0, castles = 0, promotions = 0, enPassant = 0;
    for (const std::string& fen : fens) {
        for (int game = 0; game < 12; game++) {
            setPosition(fen);
            std::vector<BoardSnapshot> before;
            std::vector<Move> played;
            int side = pos.onmove;
            // Stopping at halfmove 100 keeps the counter inside the seven bits the record has for
            // it, which hold up to 127.
            for (int ply = 0; ply < 300 && halfmoves(pos) < 100; ply++) {
                Move list[MAX_MOVES];
                int n = 0;
                generate(pos, attacked(pos, pos.kingpos[side], side), side, list, &n, 1, 1);
                if (n == 0) break;
                // Castlings and en-passant captures are rare in random play;
                // take one half the time it is there.
                std::vector<Move> rare;
                for (int i = 0; i < n; i++)
                    if (isCastling(list[i]) || CAP(list[i]) == ENP) rare.push_back(list[i]);
                // rare is tested for being empty before its size is used as a divisor, and the
                // break above ensures that n is not 0.
                const Move m = !rare.empty() && rng() % 2 ? rare[rng() % rare.size()] : list[rng() % n];
                ASSERT_EQ(ONMV(m), side) << fen << " " << moveText(m) << " piece " << PIECE(m) << " ply " << ply;
                const int countBefore = pos.count;
                before.push_back(snapshot());
                doMove(pos, m, side);
                played.push_back(m);
                made++;
                // En-passant captures are counted here too, since their capture field is not 0.
                captures += CAP(m) != 0;
                castles += isCastling(m);
                promotions += PROM(m) != 0;
                enPassant += CAP(m) == ENP;
                ASSERT_TRUE(positionIsConsistent()) << fen << " after " << moveText(m) << " at ply " << ply;
                // The plain + 1 holds only while a game stays below the last index; after ply 1023
                // the index would be 0.
                ASSERT_EQ(plyIndex(pos), (countBefore & PLY_MASK) + 1);
                const bool resets = CAP(m) || PIECE(m) == PAWN;
                ASSERT_EQ(halfmoves(pos), resets ? 0 : (countBefore >> 10) + 1) << moveText(m);
                // side is not flipped until the next line, so this is the king of the player who
                // has just moved.
                ASSERT_EQ(battacked(pos, pos.kingpos[side], side), 0) << "left the king in check: " << moveText(m);
                side ^= 1;
            }
            while (!played.empty()) {
                // After the last move side names the player next to move, so it is flipped before
                // each undo, not after.
                side ^= 1;
                const Move m = played.back();
                undoMove(pos, m, side);
                played.pop_back();
                // before and played grow and shrink in step, so the last snapshot is the position
                // just before the last move.
                ASSERT_TRUE(snapshot() == before.back()) << fen << " taking back " << moveText(m);
                before.pop_back();
            }
        }
    }
    std::printf("%ld moves, %ld captures, %ld castlings, %ld promotions, %ld en passant\n", made, captures, castles,
                promotions, enPassant);
    // The games must have gone through every kind of move to mean anything.
    EXPECT_GT(made, 20000);
    EXPECT_GT(captures, 1000);
    EXPECT_GT(castles, 100);
    EXPECT_GT(promotions, 20);
    EXPECT_GT(enPassant, 50);
}

}  // namespace
