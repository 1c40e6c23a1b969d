// Move text in and out: parseMove against the legal moves of set positions,
// parseMove against one given move word, parseCoordinate (the UCI form only),
// moveText and displaym.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/queries.h"
#include "game/notation.h"
#include "movegen/generate.h"
#include "support/engine_setup.h"

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Black knights on b8 and f6 can both reach d7.
const char* const TWO_BLACK_KNIGHTS = "rnbqkb1r/ppp1pppp/5n2/3p4/3P4/5N2/PPP1PPPP/RNBQKB1R b KQkq - 1 3";
// White knights on g1 and e5 can both reach f3, from different files and ranks.
const char* const KNIGHTS_G1_E5 = "4k3/8/8/4N3/8/8/8/6NK w - - 0 1";
// White knights on b1 and f3 can both reach d2.
const char* const KNIGHTS_B1_F3 = "rnbqkbnr/ppp1pppp/8/3p4/3P4/5N2/PPP1PPPP/RNBQKB1R w KQkq - 0 3";
// White rooks on e1 and e3 can both take the bishop on e2.
const char* const TWO_ROOKS = "k7/8/8/8/8/4R3/4b3/4R2K w - - 0 1";
const char* const ONE_ROOK = "k7/8/8/8/8/8/4b3/4R2K w - - 0 1";
// Pawn e4 can take d5; pawn b3 and bishop d3 can both take c4.
const char* const PAWNS = "4k3/8/8/3p4/2p1P3/1P1B4/8/4K3 w - - 0 1";
// Pawn e7 can promote on e8 or by taking the rook on d8.
const char* const PROMOTION = "3r3k/4P3/8/8/8/8/8/K7 w - - 0 1";
const char* const CASTLE_WHITE = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
const char* const CASTLE_BLACK = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
// The rook on f2 covers f1: white may castle long but not short.
const char* const CASTLE_ATTACKED = "4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1";
// King on f1, no rights: "O-O" is the plain king move to g1.
const char* const KING_F1 = "4k3/8/8/8/8/8/8/5K2 w - - 0 1";
const char* const BLACK_QUEEN = "4k3/8/8/8/7q/8/8/K7 b - - 0 1";
// Queens on b6, d6 and d4 can all take the knight on c5: the one on d6 shares
// its file with one and its rank with the other, so only d6 names it.
const char* const THREE_QUEENS = "8/7k/1Q1Q4/2n5/3Q4/8/8/7K w - - 0 1";

struct Case {
    const char* fen;
    const char* text;
    const char* expect;     // coordinate text, "0" (well formed, no legal move fits) or "-1" (no move)
    const char* rewritten;  // the text after the call, nullptr when it must be unchanged
};

const Case kCases[] = {
    {START, "e4", "e2e4", nullptr},
    {START, "e2e4", "e2e4", nullptr},
    {START, "e2e4\n", "e2e4", nullptr},
    {START, "e4\n", "e2e4", nullptr},
    {START, "Nf3", "g1f3", nullptr},
    {START, "Nf3+", "g1f3", nullptr},
    {START, "Ng1f3", "g1f3", nullptr},  // coordinate form after a piece letter
    {START, "e2-e4", "0", nullptr},     // short form with target e2
    {START, "e2e5", "0", nullptr},
    {START, "e7e5", "0", nullptr},      // the other side's move
    {START, "O-O", "0", "Kg1"},
    {START, "O-O\n", "0", "Kg1"},
    {START, "nf3", "-1", nullptr},
    {START, "0-0", "-1", nullptr},
    {START, "hello", "-1", nullptr},
    {START, "Xe4", "-1", nullptr},
    {START, "e9", "-1", nullptr},
    {START, "", "-1", nullptr},
    {START, " e2e4", "-1", nullptr},
    {TWO_BLACK_KNIGHTS, "Nbd7", "b8d7", nullptr},
    {TWO_BLACK_KNIGHTS, "Nfd7", "f6d7", nullptr},
    {TWO_BLACK_KNIGHTS, "N8d7", "b8d7", nullptr},
    {TWO_BLACK_KNIGHTS, "N6d7", "f6d7", nullptr},
    {TWO_BLACK_KNIGHTS, "Ncd7", "0", nullptr},
    {KNIGHTS_G1_E5, "N1f3", "g1f3", nullptr},
    {KNIGHTS_G1_E5, "N5f3", "e5f3", nullptr},
    {KNIGHTS_G1_E5, "Ngf3", "g1f3", nullptr},
    {KNIGHTS_G1_E5, "Nef3", "e5f3", nullptr},
    {KNIGHTS_B1_F3, "Nbd2", "b1d2", nullptr},
    {KNIGHTS_B1_F3, "Nfd2", "f3d2", nullptr},
    {TWO_ROOKS, "R1xe2", "e1e2", nullptr},
    {TWO_ROOKS, "R3xe2", "e3e2", nullptr},
    {TWO_ROOKS, "R1e2", "e1e2", nullptr},
    {ONE_ROOK, "Rxe2", "e1e2", nullptr},
    {ONE_ROOK, "Re2", "e1e2", nullptr},
    {ONE_ROOK, "Bxe2", "0", nullptr},
    {PAWNS, "exd5", "e4d5", nullptr},
    {PAWNS, "ed5", "e4d5", nullptr},
    {PAWNS, "e5", "e4e5", nullptr},
    {PAWNS, "bc4", "b3c4", nullptr},  // lower-case b is the b-file
    {PAWNS, "bxc4", "b3c4", nullptr},
    {PAWNS, "Bc4", "d3c4", nullptr},
    {PAWNS, "Bxc4", "d3c4", nullptr},
    {PAWNS, "dc4", "0", nullptr},
    {PROMOTION, "e8=Q", "e7e8q", nullptr},
    {PROMOTION, "e8=q", "e7e8q", nullptr},
    {PROMOTION, "e8=N", "e7e8n", nullptr},
    {PROMOTION, "e8=R+", "e7e8r", nullptr},
    {PROMOTION, "e8", "e7e8q", nullptr},
    {PROMOTION, "e8=K", "0", nullptr},  // a promotion to a king fits no move
    {PROMOTION, "e8q", "-1", nullptr},
    {PROMOTION, "e7e8q", "e7e8q", nullptr},
    {PROMOTION, "e7e8Q", "e7e8q", nullptr},
    {PROMOTION, "e7e8=Q", "e7e8q", nullptr},
    {PROMOTION, "e7e8", "e7e8q", nullptr},
    {PROMOTION, "e7e8n", "e7e8n", nullptr},
    {PROMOTION, "e7e8b\n", "e7e8b", nullptr},
    {PROMOTION, "e7e8k", "0", nullptr},
    {PROMOTION, "exd8=R", "e7d8r", nullptr},
    {PROMOTION, "ed8", "e7d8q", nullptr},
    {CASTLE_WHITE, "O-O", "e1g1", "Kg1"},
    {CASTLE_WHITE, "O-O-O", "e1c1", "Kc1"},
    {CASTLE_WHITE, "O-O+\n", "e1g1", "Kg1"},
    {CASTLE_WHITE, "O-O-O\n", "e1c1", "Kc1"},
    {CASTLE_WHITE, "e1g1", "e1g1", nullptr},
    {CASTLE_WHITE, "0-0-0", "-1", nullptr},
    {CASTLE_BLACK, "O-O", "e8g8", "Kg8"},
    {CASTLE_BLACK, "O-O-O", "e8c8", "Kc8"},
    {CASTLE_ATTACKED, "O-O", "0", "Kg1"},
    {CASTLE_ATTACKED, "O-O-O", "e1c1", "Kc1"},
    {KING_F1, "O-O", "f1g1", "Kg1"},
    {BLACK_QUEEN, "Qh4xe1", "h4e1", nullptr},
    {BLACK_QUEEN, "Qh4e1", "h4e1", nullptr},
    {BLACK_QUEEN, "Nh4e1", "0", nullptr},    // with a letter the piece must fit too
    {BLACK_QUEEN, "h4e1", "h4e1", nullptr},  // without one it plays no part
    {THREE_QUEENS, "Qd6xc5", "d6c5", nullptr},
    {THREE_QUEENS, "Qd6c5", "d6c5", nullptr},
    {THREE_QUEENS, "Qd4xc5+", "d4c5", nullptr},
    {THREE_QUEENS, "Qb6xc5#", "b6c5", nullptr},
    {THREE_QUEENS, "Qd6xc6", "d6c6", nullptr},
    {THREE_QUEENS, "Qc6xc5", "0", nullptr},
    {THREE_QUEENS, "Rd6xc5", "0", nullptr},
    {THREE_QUEENS, "Qd6xx", "-1", nullptr},
    {BLACK_QUEEN, "Qe1", "h4e1", nullptr},
    {BLACK_QUEEN, "Qxe1", "h4e1", nullptr},  // "x" before the target is only skipped
};

std::string parsed(int r) {
    if (r == 0 || r == -1) return std::to_string(r);
    return moveText(static_cast<Move>(r));
}

TEST(ParseMove, TextsAgainstGeneratedMoves) {
    for (const Case& c : kCases) {
        setPosition(c.fen);
        const BoardSnapshot before = snapshot();
        char buf[64];
        std::strcpy(buf, c.text);
        const int r = parseMove(pos, buf, pos.onmove, 0);
        EXPECT_EQ(parsed(r), c.expect) << "text \"" << c.text << "\" in " << c.fen;
        if (r > 0) {
            EXPECT_EQ(ONMV(static_cast<Move>(r)), pos.onmove) << c.text;
        }
        EXPECT_STREQ(buf, c.rewritten ? c.rewritten : c.text) << c.text;
        EXPECT_TRUE(snapshot() == before) << "reading a move changes no board: " << c.text;
    }
}

TEST(ParseMove, AmbiguousTextMeansFirstGeneratedMove) {
    struct Ambiguous {
        const char* fen;
        const char* text;
        int piece;
        const char* target;
    };
    const Ambiguous cases[] = {
        {KNIGHTS_B1_F3, "Nd2", KNIGHT, "d2"},
        {KNIGHTS_G1_E5, "Nf3", KNIGHT, "f3"},
        {TWO_BLACK_KNIGHTS, "Nd7", KNIGHT, "d7"},
        {TWO_ROOKS, "Rxe2", ROOK, "e2"},
    };
    for (const Ambiguous& a : cases) {
        setPosition(a.fen);
        Move list[MAX_MOVES];
        int n;
        generate(pos, checkersOf(pos, pos.onmove), pos.onmove, list, &n, 1, 1);
        int fits = 0;
        Move first = 0;
        for (int i = 0; i < n; i++) {
            const Move m = list[i];
            if (TO(m) == sq(a.target) && PIECE(m) == a.piece && !fits++) first = m;
        }
        ASSERT_EQ(fits, 2) << a.text << ": the position must offer exactly two such moves";
        char buf[16];
        std::strcpy(buf, a.text);
        EXPECT_EQ(moveText(static_cast<Move>(parseMove(pos, buf, pos.onmove, 0))), moveText(first)) << a.text;
    }
}

TEST(ParseMove, AgainstAGivenMoveWord) {
    setPosition(START);
    const Move e2e4 = makeMove(sq("e2"), sq("e4"), 0, PAWN, WHITE, 0);
    const Move e2e3 = makeMove(sq("e2"), sq("e3"), 0, PAWN, WHITE, 0);
    // Not legal in the start position: the given word is never checked against the board.
    const Move e7e8n = makeMove(sq("e7"), sq("e8"), KNIGHT, PAWN, WHITE, 0);
    const Move b8c6 = makeMove(sq("b8"), sq("c6"), 0, KNIGHT, BLACK, 0);
    struct GivenCase {
        const char* text;
        Move m;
        int expect;
    };
    const GivenCase cases[] = {
        {"e2e4", e2e4, static_cast<int>(e2e4)},
        {"e2e4\n", e2e4, static_cast<int>(e2e4)},
        {"e4", e2e4, static_cast<int>(e2e4)},
        {"e2e4", e2e3, 0},
        {"e3", e2e4, 0},
        {"hello", e2e4, -1},
        {"e8q", e7e8n, -1},
        {"e7e8", e7e8n, static_cast<int>(e7e8n)},  // no letter accepts any promotion
        {"e7e8n", e7e8n, static_cast<int>(e7e8n)},
        {"e8=N", e7e8n, static_cast<int>(e7e8n)},
        {"e7e8q", e7e8n, 0},
        {"e8=Q", e7e8n, 0},
        {"Nc6", b8c6, static_cast<int>(b8c6)},
        {"Nbc6", b8c6, static_cast<int>(b8c6)},
        {"Ndc6", b8c6, 0},
        {"Bc6", b8c6, 0},
        {"Nb8c6", b8c6, static_cast<int>(b8c6)},
        {"Nb8xc6", b8c6, static_cast<int>(b8c6)},
        {"Bb8c6", b8c6, 0},
    };
    const BoardSnapshot before = snapshot();
    for (const GivenCase& c : cases) {
        char buf[16];
        std::strcpy(buf, c.text);
        EXPECT_EQ(parseMove(pos, buf, pos.onmove, c.m), c.expect) << c.text;
        EXPECT_TRUE(snapshot() == before) << c.text;
    }
}

// UCI's move form: exactly from, to and a lower-case promotion letter.
TEST(ParseCoordinate, OnlyTheUciFormOfALegalMove) {
    const struct {
        const char* fen;
        const char* text;
        const char* expect;  // coordinate text, or "" for no move
    } cases[] = {
        {START, "e2e4", "e2e4"},
        {START, "g1f3", "g1f3"},
        {START, "e2e5", ""},   // no such move
        {START, "e7e5", ""},   // the other side's
        {START, "e4", ""},     // short algebraic
        {START, "Nf3", ""},
        {START, "Ng1f3", ""},
        {START, "e2-e4", ""},
        {START, "E2E4", ""},
        {START, "e2e4 ", ""},
        {START, "e2e4\n", ""},
        {START, "e2e4xyz", ""},
        {START, "e2e4q", ""},  // a promotion letter on a move that promotes nothing
        {START, "", ""},
        {START, "i2i4", ""},
        {START, "e0e4", ""},
        {PROMOTION, "e7e8q", "e7e8q"},
        {PROMOTION, "e7e8n", "e7e8n"},
        {PROMOTION, "e7e8b", "e7e8b"},
        {PROMOTION, "e7e8r", "e7e8r"},
        {PROMOTION, "e7d8q", "e7d8q"},
        {PROMOTION, "e7e8", ""},   // the letter is wanted
        {PROMOTION, "e7e8Q", ""},  // and in lower case
        {PROMOTION, "e7e8k", ""},
        {PROMOTION, "e7e8p", ""},
        {PROMOTION, "e8=Q", ""},
        {CASTLE_WHITE, "e1g1", "e1g1"},
        {CASTLE_WHITE, "e1c1", "e1c1"},
        {CASTLE_WHITE, "O-O", ""},
        {CASTLE_WHITE, "O-O-O", ""},
        {CASTLE_BLACK, "e8g8", "e8g8"},
        {CASTLE_ATTACKED, "e1g1", ""},
    };
    for (const auto& c : cases) {
        setPosition(c.fen);
        const BoardSnapshot before = snapshot();
        const Move m = parseCoordinate(pos, c.text, pos.onmove);
        EXPECT_EQ(m ? moveText(m) : std::string(), c.expect) << '"' << c.text << "\" in " << c.fen;
        if (m) {
            EXPECT_TRUE(isLegalMove(pos, m, pos.onmove)) << c.text;
        }
        EXPECT_TRUE(snapshot() == before) << c.text;
    }
}

TEST(Display, MoveInCoordinates) {
    initEngineTables();
    const struct {
        Move m;
        const char* text;
    } cases[] = {
        {makeMove(sq("e2"), sq("e4"), 0, PAWN, WHITE, 0), "e2e4"},
        {makeMove(sq("a1"), sq("h8"), 0, QUEEN, WHITE, ROOK), "a1h8"},
        {makeMove(sq("h8"), sq("a1"), 0, BISHOP, BLACK, 0), "h8a1"},
        {makeMove(sq("e7"), sq("e8"), QUEEN, PAWN, WHITE, 0), "e7e8q"},
        {makeMove(sq("b2"), sq("a1"), KNIGHT, PAWN, BLACK, ROOK), "b2a1n"},
        {makeMove(sq("g7"), sq("h8"), ROOK, PAWN, WHITE, BISHOP), "g7h8r"},
        {makeMove(sq("c2"), sq("c1"), BISHOP, PAWN, BLACK, 0), "c2c1b"},
        {makeMove(sq("e1"), sq("g1"), 0, KING, WHITE, 0), "e1g1"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        displaym(c.m);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
        char out[6];
        std::memset(out, 'x', sizeof(out));
        EXPECT_STREQ(moveText(c.m, out), c.text);
    }
}

// Chess960: "O-O" and "O-O-O" name the castlings whatever the squares, the
// coordinates are the king's and its rook's, and a short form of a king move
// never castles. UCI writes the coordinates, xboard "O-O" and "O-O-O".
TEST(Chess960Notation, CastlingTextsInAndOut) {
    // White may castle short only: the way to c1 is not free.
    const char* const OPEN_KING_SIDE = "rnbqk2r/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w KQkq - 0 1";
    const char* const KING_ON_G1 = "4k3/8/8/8/8/8/8/R5KR w HA - 0 1";
    // Black may castle both ways; the rook on h8 is no castling rook.
    const char* const BLACK_TO_MOVE = "rk4rr/8/8/8/8/8/8/4K3 b gq - 0 1";
    const struct {
        const char* fen;
        const char* text;
        const char* expect;  // coordinate text, or "0" / "-1" as parseMove says
    } cases[] = {
        {OPEN_KING_SIDE, "O-O", "e1h1"},
        {OPEN_KING_SIDE, "O-O-O", "0"},
        {OPEN_KING_SIDE, "e1h1", "e1h1"},
        {OPEN_KING_SIDE, "e1g1", "0"},  // the normal king's step is no castling here
        {KING_ON_G1, "O-O", "g1h1"},
        {KING_ON_G1, "O-O+", "g1h1"},
        {KING_ON_G1, "O-O-O", "g1a1"},
        {KING_ON_G1, "g1h1", "g1h1"},
        {KING_ON_G1, "g1a1", "g1a1"},
        {KING_ON_G1, "Kh1", "0"},  // a king move, not a castling
        {KING_ON_G1, "Kf1", "g1f1"},
        {KING_ON_G1, "0-0", "-1"},
        {BLACK_TO_MOVE, "O-O", "b8g8"},
        {BLACK_TO_MOVE, "O-O-O", "b8a8"},
        {BLACK_TO_MOVE, "b8h8", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.text);
        char buf[16];
        std::strcpy(buf, c.text);
        setPosition(c.fen, true);
        EXPECT_EQ(parsed(parseMove(pos, buf, pos.onmove, 0)), c.expect);
        EXPECT_STREQ(buf, c.text) << "no rewriting in Chess960";
    }

    setPosition(KING_ON_G1, true);
    const Move shortCastle = parseCoordinate(pos, "g1h1", WHITE), longCastle = parseCoordinate(pos, "g1a1", WHITE);
    ASSERT_TRUE(isRookCastle(shortCastle));
    ASSERT_TRUE(isRookCastle(longCastle));
    EXPECT_EQ(parseCoordinate(pos, "g1h1k", WHITE), 0u);
    char out[6], text[8] = "O-O";
    EXPECT_STREQ(moveText(shortCastle, out), "g1h1");
    EXPECT_STREQ(xboardMoveText(shortCastle, out), "O-O");
    EXPECT_STREQ(xboardMoveText(longCastle, out), "O-O-O");
    EXPECT_STREQ(xboardMoveText(makeMove(sq("e7"), sq("e8"), QUEEN, PAWN, WHITE, 0), out), "e7e8q");
    // Against a given word, as a ponder hit is tested.
    EXPECT_EQ(parseMove(pos, text, WHITE, shortCastle), static_cast<int>(shortCastle));
    EXPECT_EQ(parseMove(pos, text, WHITE, longCastle), 0);
}

}  // namespace
