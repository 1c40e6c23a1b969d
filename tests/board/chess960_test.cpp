// Chess960 on the board: the rights of X-FEN and Shredder-FEN read and
// written, the 960 start positions, the castling made and taken back, the
// rights that rook moves and captures take, and the keys.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "board/chess960.h"
#include "board/moves.h"
#include "board/position.h"
#include "board_check.h"
#include "movegen/generate.h"
#include "support/engine_setup.h"

namespace {

using board_check::positionIsConsistent;

class Chess960 : public ::testing::Test {
  protected:
    void SetUp() override { initEngineTables(); }
};

std::string fen(FenCastling style = FEN_X) {
    char text[FEN_TEXT_SIZE];
    return fenWrite(pos, text, style);
}

// The rights field of the position as written.
std::string rightsField(FenCastling style) {
    const std::string f = fen(style);
    const size_t a = f.find(' ', f.find(' ') + 1) + 1;
    return f.substr(a, f.find(' ', a) - a);
}

// What a rights field means on its board, and how it is written back.
TEST_F(Chess960, RightsAreReadAsXFenOrShredderFenAndWrittenBothWays) {
    struct Case {
        const char* what;
        const char* fen;
        const char* xfen;      // the rights written as X-FEN
        const char* shredder;  // and as Shredder-FEN
    };
    const Case cases[] = {
        {"normal start, X-FEN", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "KQkq", "HAha"},
        {"normal start, Shredder", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", "KQkq", "HAha"},
        {"any order", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w qAkH - 0 1", "KQkq", "HAha"},
        {"rooks on b and g", "1r1k2r1/8/8/8/8/8/8/1R1K2R1 w GBgb - 0 1", "KQkq", "GBgb"},
        {"K: the outermost", "4k3/8/8/8/8/8/8/4KRR1 w K - 0 1", "K", "G"},
        {"the inner rook by its file", "4k3/8/8/8/8/8/8/4KRR1 w F - 0 1", "F", "F"},
        {"Q and the inner c-rook", "r1r1k3/8/8/8/8/8/8/R1R1K3 w Qc - 0 1", "Qc", "Ac"},
        {"a file without a rook", "4k3/8/8/8/8/8/8/R3K3 w B - 0 1", "-", "-"},
        {"K without a rook on that side", "4k3/8/8/8/8/8/8/R3K3 w KQ - 0 1", "Q", "A"},
        {"the king's own file", "4k3/8/8/8/8/8/8/R3K3 w E - 0 1", "-", "-"},
        {"a king off its first rank", "4k3/8/8/8/8/8/4K3/R6R w KQ - 0 1", "-", "-"},
        {"black only", "rk5r/8/8/8/8/8/8/4K3 b kq - 0 1", "kq", "ha"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::string(tc.what) + ": " + tc.fen);
        ASSERT_EQ(_parse_fen(pos, tc.fen, true), FEN_OK);
        EXPECT_TRUE(positionIsConsistent());
        EXPECT_EQ(rightsField(FEN_X), tc.xfen);
        EXPECT_EQ(rightsField(FEN_SHREDDER), tc.shredder);
        // What is written reads back as the same position.
        const BoardSnapshot read = snapshot();
        for (FenCastling style : {FEN_X, FEN_SHREDDER}) {
            ASSERT_EQ(_parse_fen(pos, fen(style).c_str(), true), FEN_OK) << fen(style);
            EXPECT_TRUE(snapshot() == read) << fen(style);
        }
    }
}

TEST_F(Chess960, MalformedRightsAreRefused) {
    const char* const texts[] = {
        "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KG - 0 1",    // two rooks for one side
        "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w BQ - 0 1",
        "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w gg - 0 1",
        "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w X - 0 1",     // no rights letter
        "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GB- - 0 1",
    };
    for (const char* text : texts) {
        ASSERT_EQ(_parse_fen(pos, sfen), FEN_OK);
        const BoardSnapshot before = snapshot();
        EXPECT_EQ(_parse_fen(pos, text, true), FEN_MALFORMED) << text;
        EXPECT_TRUE(snapshot() == before) << text;
    }
    // Normal chess reads only the corners' letters.
    EXPECT_EQ(_parse_fen(pos, "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1"), FEN_MALFORMED);
}

// Every number gives its own legal start: bishops on both colours, the king
// between the rooks, black mirroring white; 518 is normal chess.
TEST_F(Chess960, StartPositionsByNumber) {
    char text[FEN_TEXT_SIZE];
    std::set<std::string> seen;
    for (int n = 0; n < CHESS960_POSITIONS; n++) {
        ASSERT_NE(chess960StartFen(n, text), nullptr);
        SCOPED_TRACE(text);
        ASSERT_EQ(_parse_fen(pos, text, true), FEN_OK);
        seen.insert(text);
        const u64 bishops = pos.pieceb[BISHOP] & pos.colorb[WHITE];
        EXPECT_EQ(bitcnt(bishops & 0x55), 1);  // one on a1, c1, e1 or g1
        const u64 rooks = pos.pieceb[ROOK] & pos.colorb[WHITE];
        EXPECT_LT(getLsb(rooks), pos.kingpos[WHITE]);
        EXPECT_GT(getLsb(rooks & (rooks - 1)), pos.kingpos[WHITE]);
        EXPECT_EQ(pos.kingpos[BLACK], pos.kingpos[WHITE] + 56);
        EXPECT_EQ(pos.flags, CASTLE_ALL);
        EXPECT_EQ(fen(FEN_SHREDDER), text);
        EXPECT_EQ(rightsField(FEN_X), "KQkq");
    }
    EXPECT_EQ(seen.size(), 960u);
    EXPECT_STREQ(chess960StartFen(518, text), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1");
    EXPECT_STREQ(chess960StartFen(0, text), "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1");
    EXPECT_STREQ(chess960StartFen(959, text), "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1");
    EXPECT_EQ(chess960StartFen(960, text), nullptr);
    EXPECT_EQ(chess960StartFen(-1, text), nullptr);
}

// The castling word names the king's square and the rook's; made, king and
// rook stand on their squares of the g- or c-file side and both rights of
// the side are gone; taken back, the board is as it was.
TEST_F(Chess960, CastlingMovesKingAndRookAndTakesBack) {
    struct Case {
        const char* what;
        const char* fen;
        const char* king;
        const char* rook;
        const char* after;
    };
    const Case cases[] = {
        {"normal start squares", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "h1", "4k3/8/8/8/8/8/8/R4RK1 b - - 1 1"},
        {"king already on g1", "4k3/8/8/8/8/8/8/6KR w K - 0 1", "g1", "h1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
        {"king and rook swap", "4k3/8/8/8/8/8/8/5KR1 w K - 0 1", "f1", "g1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
        {"king b1 long: it moves right", "4k3/8/8/8/8/8/8/RK6 w Q - 0 1", "b1", "a1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 1"},
        {"swap on the c- and d-file", "4k3/8/8/8/8/8/8/2RK4 w Q - 0 1", "d1", "c1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 1"},
        {"king b1 short, over its rook", "4k3/8/8/8/8/8/8/1KR5 w K - 0 1", "b1", "c1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1"},
        {"black, one right kept", "rk5r/8/8/8/8/8/8/4K3 b kq - 3 9", "b8", "a8", "2kr3r/8/8/8/8/8/8/4K3 w - - 4 10"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::string(tc.what) + ": " + tc.fen);
        setPosition(tc.fen, true);
        const BoardSnapshot before = snapshot();
        const Move m = makeMove(sq(tc.king), sq(tc.rook), KING, KING, pos.onmove, 0);
        ASSERT_TRUE(isLegalMove(pos, m, pos.onmove));
        const int side = pos.onmove;
        doMove(pos, m, side);
        pos.onmove ^= 1;
        EXPECT_EQ(fen(), tc.after);
        EXPECT_TRUE(positionIsConsistent());
        pos.onmove ^= 1;
        undoMove(pos, m, side);
        EXPECT_TRUE(snapshot() == before);
    }
}

// A right goes with its own rook: when it moves or is taken. Another rook,
// even one on a corner, takes nothing.
TEST_F(Chess960, RightsFollowTheirOwnRooks) {
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        int piece, captured;
        const char* rights;  // left after the move, X-FEN
    };
    // White's rights belong to the g1 and b1 rooks, black's to g8 and b8.
    const char* const start = "1r1k2rr/8/8/8/8/8/8/RR1K2R1 w GBgb - 0 1";
    const Case cases[] = {
        {start, "g1", "g4", ROOK, 0, "Bgq"},
        {start, "b1", "b4", ROOK, 0, "Kgq"},
        {start, "a1", "a4", ROOK, 0, "KQgq"},  // b1 is now the outermost
        {start, "b1", "b8", ROOK, ROOK, "Kg"},
        {start, "d1", "d2", KING, 0, "gq"},
        {start, "g1", "g8", ROOK, ROOK, "Bq"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::string(tc.fen) + " " + tc.from + tc.to);
        setPosition(tc.fen, true);
        const Move m = makeMove(sq(tc.from), sq(tc.to), 0, tc.piece, WHITE, tc.captured);
        ASSERT_TRUE(isLegalMove(pos, m, WHITE));
        doMove(pos, m, WHITE);
        EXPECT_EQ(rightsField(FEN_X), tc.rights);
        EXPECT_TRUE(positionIsConsistent());
    }
}

// The keys: the start of normal chess read as Chess960 keeps its key; a
// right of a rook off the corner is another position than the corner's.
TEST_F(Chess960, KeysTellTheRightsRooksApart) {
    setPosition(sfen);
    const u64 normal = repetitionKey(pos, WHITE);
    setPosition(sfen, true);
    EXPECT_EQ(repetitionKey(pos, WHITE), normal);

    setPosition("4k3/8/8/8/8/8/8/R1R1K3 w Q - 0 1", true);
    const u64 corner = repetitionKey(pos, WHITE);
    setPosition("4k3/8/8/8/8/8/8/R1R1K3 w C - 0 1", true);
    EXPECT_NE(repetitionKey(pos, WHITE), corner);
    EXPECT_TRUE(positionIsConsistent());
}

// Random games from random start positions, castlings taken whenever there
// are some half the time, taken back move by move: each step back gives the
// exact earlier position and every position on the way keeps its invariants.
TEST_F(Chess960, RandomGamesTakeBackExactly) {
    std::mt19937 rng(960);
    char start[FEN_TEXT_SIZE];
    long castles = 0;
    for (int game = 0; game < 200; game++) {
        setPosition(chess960StartFen(static_cast<int>(rng() % CHESS960_POSITIONS), start), true);
        std::vector<BoardSnapshot> before;
        std::vector<Move> played;
        int side = pos.onmove;
        for (int ply = 0; ply < 120; ply++) {
            Move list[MAX_MOVES];
            const int n = generateLegal(pos, side, list);
            if (n == 0) break;
            std::vector<Move> castlings;
            for (int i = 0; i < n; i++)
                if (isRookCastle(list[i])) castlings.push_back(list[i]);
            const Move m = !castlings.empty() && rng() % 2 ? castlings[rng() % castlings.size()] : list[rng() % n];
            before.push_back(snapshot());
            doMove(pos, m, side);
            played.push_back(m);
            castles += isRookCastle(m);
            ASSERT_TRUE(positionIsConsistent()) << start << " after " << moveText(m) << " at ply " << ply;
            ASSERT_EQ(battacked(pos, pos.kingpos[side], side), 0) << "left the king in check: " << moveText(m);
            side ^= 1;
        }
        while (!played.empty()) {
            side ^= 1;
            undoMove(pos, played.back(), side);
            played.pop_back();
            ASSERT_TRUE(snapshot() == before.back()) << start;
            before.pop_back();
        }
    }
    EXPECT_GT(castles, 100) << "castlings were taken";
}

}  // namespace
