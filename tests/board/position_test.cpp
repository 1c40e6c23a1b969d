// Setting up the position from FEN text: what is read, what is refused, and
// what is quietly corrected.
#include <gtest/gtest.h>

#include <string>

#include "board/moves.h"
#include "board/position.h"
#include "board_check.h"
#include "support/engine_setup.h"

namespace {

class Fen : public ::testing::Test {
  protected:
    void SetUp() override { initEngineTables(); }
};

// Everything a position holds, the undo record and the key history included.
::testing::AssertionResult samePosition(const Position& a, const Position& b) {
    if (!(snapshot(a) == snapshot(b))) return ::testing::AssertionFailure() << "boards or state words differ";
    if (a.setupPly != b.setupPly) return ::testing::AssertionFailure() << "setupPly differs";
    for (int i = 0; i < RECORD_SIZE; i++) {
        if (a.mstack[i] != b.mstack[i]) return ::testing::AssertionFailure() << "mstack differs at " << i;
        if (a.hstack[i] != b.hstack[i]) return ::testing::AssertionFailure() << "hstack differs at " << i;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(Fen, StartPosition) {
    ASSERT_EQ(_parse_fen(pos, sfen), FEN_OK);
    EXPECT_EQ(pos.mat, 0);
    EXPECT_EQ(pos.kingpos[WHITE], 4);
    EXPECT_EQ(pos.kingpos[BLACK], 60);
    EXPECT_EQ(pos.flags, 0x3c0);
    EXPECT_EQ(pos.count, 0);
    EXPECT_EQ(pos.onmove, WHITE);
    EXPECT_EQ(pos.setupPly, 0);
    EXPECT_EQ(pos.colorb[WHITE], 0xffffULL);
    EXPECT_EQ(pos.colorb[BLACK], 0xffffULL << 48);
    EXPECT_EQ(pos.pieceb[PAWN], 0x00ff00000000ff00ULL);
    EXPECT_EQ(pos.pieceb[ROOK], 0x8100000000000081ULL);
    EXPECT_EQ(pos.pieceb[KNIGHT], 0x4200000000000042ULL);
    EXPECT_EQ(pos.pieceb[BISHOP], 0x2400000000000024ULL);
    EXPECT_EQ(pos.pieceb[QUEEN], 0x0800000000000008ULL);
    EXPECT_EQ(pos.pieceb[KING], 0x1000000000000010ULL);
    EXPECT_TRUE(board_check::positionIsConsistent());
}

// The trailing fields may be left off, blanks repeated, and the castling
// rights given by the rooks' files.
TEST_F(Fen, EquivalentSpellingsGiveTheSamePosition) {
    const std::pair<const char*, const char*> same[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", sfen},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3     w   -  -"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R b HAha - 0 1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R b Ha - 0 1"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 0"},
    };
    for (const auto& p : same) {
        ASSERT_EQ(_parse_fen(pos, p.first), FEN_OK) << p.first;
        const BoardSnapshot a = snapshot();
        ASSERT_EQ(_parse_fen(pos, p.second), FEN_OK) << p.second;
        EXPECT_TRUE(snapshot() == a) << p.first << " vs " << p.second;
        EXPECT_TRUE(board_check::positionIsConsistent()) << p.second;
    }
}

TEST_F(Fen, StateFields) {
    struct Case {
        const char* fen;
        int flags, count, onmove, label;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x3c0 | 20, 1, BLACK, 1},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 0x3c0, 1, BLACK, 1},
        {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", 0x3c0 | 44, 0, WHITE, 2},
        {"4k3/8/8/8/8/8/8/4K3 w - - 7 40", 0, 7 * 1024, WHITE, 78},
        {"4k3/8/8/8/8/8/8/4K3 b", 0, 1, BLACK, 1},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kq - 0 1", 0x240, 0, WHITE, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", 0, 0, WHITE, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(_parse_fen(pos, c.fen), FEN_OK) << c.fen;
        EXPECT_EQ(pos.flags, c.flags) << c.fen;
        EXPECT_EQ(pos.count, c.count) << c.fen;
        EXPECT_EQ(pos.onmove, c.onmove) << c.fen;
        EXPECT_EQ(pos.setupPly, c.count & PLY_MASK) << c.fen;
        EXPECT_EQ(gamePly(pos), c.label) << c.fen;
    }
}

TEST_F(Fen, KeyHistoryIsClearedBelowTheSetUpAndHoldsItsKey) {
    for (int i = 0; i < 1024; i++) pos.hstack[i] = 0x5555aaaa5555aaaaULL + i;
    ASSERT_EQ(_parse_fen(pos, "4k3/8/8/8/8/8/8/4K3 b - - 3 21"), FEN_OK);
    ASSERT_EQ(pos.setupPly, 1);
    EXPECT_EQ(pos.hstack[0], 0u);
    EXPECT_EQ(pos.hstack[1], repetitionKey(pos, BLACK));
    EXPECT_EQ(pos.hstack[1], pos.hashb ^ hashxor[3072 + pos.flags]);

    ASSERT_EQ(_parse_fen(pos, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"), FEN_OK);
    EXPECT_EQ(pos.hstack[0], repetitionKey(pos, WHITE));
}

// Rights whose king or rook is not at home, and en-passant squares that no
// double step can have produced, are dropped rather than trusted.
TEST_F(Fen, ImpossibleRightsAndEnPassantSquaresAreDropped) {
    struct Case {
        const char* fen;
        int flags;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", 0},
        {"r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", CASTLE_WK | CASTLE_BQ},
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", CASTLE_BK | CASTLE_BQ},
        {"r3k2r/8/8/8/8/8/8/R3K1r1 w KQkq - 0 1", CASTLE_WQ | CASTLE_BK | CASTLE_BQ},
        {"1r2k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", CASTLE_WK | CASTLE_WQ | CASTLE_BK},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", CASTLE_ALL},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", 20},
        {"4k3/8/8/8/8/8/8/4K3 b - e3 0 1", 0},         // no pawn
        {"4k3/8/8/8/4p3/8/8/4K3 b - e3 0 1", 0},       // the pawn is black
        {"4k3/8/8/8/4P3/8/4P3/4K3 b - e3 0 1", 0},     // its square of origin is taken
        {"4k3/8/8/8/4P3/4N3/8/4K3 b - e3 0 1", 0},     // the square passed over is taken
        {"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", 0},       // white cannot take on its own third rank
        {"4k3/8/8/4p3/8/8/8/4K3 w - e6 0 1", 44},
        {"4k3/8/8/4p3/8/8/8/4K3 b - e6 0 1", 0},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e4 0 1", 0},       // not a square passed over
    };
    for (const Case& c : cases) {
        ASSERT_EQ(_parse_fen(pos, c.fen), FEN_OK) << c.fen;
        EXPECT_EQ(pos.flags, c.flags) << c.fen;
        EXPECT_TRUE(board_check::positionIsConsistent()) << c.fen;
    }
}

// The fifty-move counter is kept to 0..100. The move number is a label: the
// record starts at the side to move's first ply whatever it says, up to the
// largest number read (10^9; longer digits saturate there).
TEST_F(Fen, MoveNumbersAreLabels) {
    struct Case {
        const char* fen;
        int halfmove, label;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 513", 0, 1024},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 513", 0, 1025},
        {"4k3/8/8/8/8/8/8/4K3 w - - 5 480", 5, 958},
        {"4k3/8/8/8/8/8/8/4K3 b - - 5 1000", 5, 1999},
        {"4k3/8/8/8/8/8/8/4K3 w - - 12 99999999", 12, 199999996},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 0", 0, 1},
        {"4k3/8/8/8/8/8/8/4K3 w - - 100 60", 100, 118},
        {"4k3/8/8/8/8/8/8/4K3 w - - 101 60", 100, 118},
        {"4k3/8/8/8/8/8/8/4K3 w - - 4000 60", 100, 118},
        // Counters of any length are read, and kept as above.
        {"4k3/8/8/8/8/8/8/4K3 w - - 000000000070 40", 70, 78},
        {"4k3/8/8/8/8/8/8/4K3 w - - 70 000000000040", 70, 78},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 1000000000", 0, 1999999999},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 100000000000", 0, 1999999998},
        {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 2147483648", 100, 1999999998},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(_parse_fen(pos, c.fen), FEN_OK) << c.fen;
        EXPECT_EQ(halfmoves(pos), c.halfmove) << c.fen;
        EXPECT_EQ(gamePly(pos), c.label) << c.fen;
        EXPECT_EQ(plyIndex(pos), pos.onmove) << c.fen;
        EXPECT_EQ(pos.setupPly, pos.onmove) << c.fen;
        EXPECT_EQ(pos.hstack[pos.onmove], repetitionKey(pos, pos.onmove)) << c.fen;
    }
}

// Refused text and refused positions both leave everything as it was: the
// board, the state words, the set-up ply and its key, the whole record.
TEST_F(Fen, RefusedTextLeavesThePositionAlone) {
    struct Case {
        std::string fen;
        int result;
    };
    const std::string longBoard(300, '8');
    const Case cases[] = {
        {longBoard + " w - - 0 1", FEN_MALFORMED},
        {"4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", FEN_MALFORMED},     // nine ranks
        {"4k3/8/8/8/8/8/8/4K3/ w - - 0 1", FEN_MALFORMED},      // a ninth, empty rank
        {"4k4/8/8/8/8/8/8/4K3 w - - 0 1", FEN_MALFORMED},       // nine files by digits
        {"4k3/8/8/8/8/8/8/4K3p w - - 0 1", FEN_MALFORMED},      // a piece on a ninth file
        {"4k3/pppppppp1/8/8/8/8/8/4K3 w - - 0 1", FEN_MALFORMED},
        {"4k3/8/8/8/8/8/8/4K2. w - - 0 1", FEN_MALFORMED},      // the marker is no piece
        {"4k3/8/8/8/8/8/8/4K2x w - - 0 1", FEN_MALFORMED},
        {"4k3/8/8/8/8/8/8/4K2R9 w - - 0 1", FEN_MALFORMED},
        {"4k3/8/8/8/8/8/8/4K3", FEN_MALFORMED},                 // no side to move
        {"", FEN_MALFORMED},
        {"   ", FEN_MALFORMED},
        {"4k3/8/8/8/8/8/8/4K3 w KQkqKQkq - 0 1", FEN_MALFORMED},
        {"4k3/8/8/8/8/8/8/4K3 w - e3e 0 1", FEN_MALFORMED},
        // Seven ranks would put the board a rank too low.
        {"rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", FEN_MALFORMED},
        {"4k3/8/8//8/8/8/4K3 w - - 0 1", FEN_MALFORMED},        // an empty rank
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPP/RNBQKBNR w KQkq - 0 1", FEN_MALFORMED},  // seven squares
        {"4k3/8/8/44/8/8/8/4K3 w - - 0 1", FEN_MALFORMED},      // two digits in a row
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", FEN_MALFORMED},       // side
        {"4k3/8/8/8/8/8/8/4K3 W - - 0 1", FEN_MALFORMED},
        {"4k3/8/8/8/8/8/8/4K3 wb - - 0 1", FEN_MALFORMED},
        {"r3k2r/8/8/8/8/8/8/R3K2R w X - 0 1", FEN_MALFORMED},   // castling
        {"r3k2r/8/8/8/8/8/8/R3K2R w Zz - 0 1", FEN_MALFORMED},
        {"r3k2r/8/8/8/8/8/8/R3K2R w qK - 0 1", FEN_MALFORMED},  // out of order
        {"r3k2r/8/8/8/8/8/8/R3K2R w KK - 0 1", FEN_MALFORMED},
        {"r3k2r/8/8/8/8/8/8/R3K2R w K- - 0 1", FEN_MALFORMED},
        {"4k3/8/8/8/4P3/8/8/4K3 b - z9 0 1", FEN_MALFORMED},    // en passant
        {"4k3/8/8/8/4P3/8/8/4K3 b - i3 0 1", FEN_MALFORMED},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra", FEN_MALFORMED},  // a seventh field
        {"4k3/8/8/8/8/8/8/4K3 w - - -1 1", FEN_MALFORMED},      // counters
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 -5", FEN_MALFORMED},
        {"4k3/8/8/8/8/8/8/4K3 w - - +3 1", FEN_MALFORMED},
        {"4k3/8/8/8/8/8/8/4K3 w - - 3x 1", FEN_MALFORMED},
        {"8/8/8/8/8/8/8/8 w - - 0 1", FEN_UNPLAYABLE},
        {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", FEN_UNPLAYABLE},
        {"4K3/8/8/8/8/8/8/8 w - - 0 1", FEN_UNPLAYABLE},
        {"3Pk3/8/8/8/8/8/8/4K3 w - - 0 1", FEN_UNPLAYABLE},
        {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", FEN_UNPLAYABLE},
        {"4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", FEN_UNPLAYABLE},   // black in check, white to move
        {"4k3/8/8/8/8/8/3p4/4K3 b - - 0 1", FEN_UNPLAYABLE},   // white in check, black to move
        {"qqqqqqqq/qq2k3/pppppppp/8/8/8/8/4K3 w - - 0 1", FEN_UNPLAYABLE},
        {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", FEN_UNPLAYABLE},
        {"qqqqqqqq/q3k3/7p/8/8/8/8/4K3 w - - 0 1", FEN_UNPLAYABLE},
        {"4k3/8/8/8/8/8/PPPPPPPP/NNN1K3 w - - 0 1", FEN_UNPLAYABLE},
        {"4k3/8/8/8/8/8/PPPPPPPP/BBB1K3 w - - 0 1", FEN_UNPLAYABLE},
    };
    const char* before = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/Pp2P3/2N2Q1p/1PPBBPPP/R3K2R b KQkq a3 7 30";
    for (const Case& c : cases) {
        ASSERT_EQ(_parse_fen(pos, before), FEN_OK);
        const BoardSnapshot was = snapshot();
        const int wasPly = pos.setupPly;
        const u64 wasKey = pos.hstack[pos.setupPly];
        const Position whole = pos;
        EXPECT_EQ(_parse_fen(pos, c.fen.c_str()), c.result) << c.fen;
        EXPECT_TRUE(snapshot() == was) << c.fen;
        EXPECT_EQ(pos.setupPly, wasPly) << c.fen;
        EXPECT_EQ(pos.hstack[pos.setupPly], wasKey) << c.fen;
        EXPECT_TRUE(samePosition(pos, whole)) << c.fen;
    }
}

// Just inside the limits on men: what promotions could have made is playable.
TEST_F(Fen, MostMenPromotionsAllowAreAccepted) {
    const char* fens[] = {
        "qqqqqqqq/q3k3/8/8/8/8/8/4K3 w - - 0 1",
        "4k3/8/8/8/8/8/PPPPPPP1/NNN1K3 w - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "4k3/8/8/8/8/8/8/4R1K1 b - - 0 1",  // in check, but it is the checked side's move
    };
    for (const char* fen : fens) {
        EXPECT_EQ(_parse_fen(pos, fen), FEN_OK) << fen;
        EXPECT_TRUE(board_check::positionIsConsistent()) << fen;
    }
}

TEST_F(Fen, MaterialAndKeyOfAnUnevenPosition) {
    ASSERT_EQ(_parse_fen(pos, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"), FEN_OK);
    EXPECT_EQ(pos.mat, 0);
    ASSERT_EQ(_parse_fen(pos, "4k3/8/8/8/8/8/PPP5/RNBQK3 w Q - 0 1"), FEN_OK);
    EXPECT_EQ(pos.mat, 3 * 100 + 500 + 290 + 310 + 950);
    EXPECT_EQ(pos.flags, CASTLE_WQ);
    ASSERT_EQ(_parse_fen(pos, "rnbqk3/ppp5/8/8/8/8/8/4K3 w q - 0 1"), FEN_OK);
    EXPECT_EQ(pos.mat, -(3 * 100 + 500 + 290 + 310 + 950));
    EXPECT_TRUE(board_check::positionIsConsistent());
}

}  // namespace
