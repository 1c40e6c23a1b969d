// The legal move generators: which moves each one produces and in which order.
// The order matters beyond taste: divide prints it, and the search's move
// ordering and tie-breaks start from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "movegen/generate.h"
#include "movegen_lists.h"
#include "support/engine_setup.h"

namespace {

using movegen_lists::CAPS;
using movegen_lists::EVASIONS;
using movegen_lists::findMove;
using movegen_lists::FULL;
using movegen_lists::Gen;
using movegen_lists::NONCAPS;
using movegen_lists::runGen;
using movegen_lists::texts;
using Texts = std::vector<std::string>;

class Generate : public ::testing::Test {
  protected:
    // GoogleTest builds a fresh fixture for each test, so the tables are initialised before each
    // body and no test depends on another having run first.
    void SetUp() override { initEngineTables(); }
};

// One position, one generator and its exact output. The same position can stand in several rows so
// that the border between the stages shows: with the white pawn on b7 and king on e1, CAPS gives
// b7a8q and the quiet push b7b8q, while NONCAPS gives the king moves and the N, R and B
// promotions, including those that capture on a8.
struct ListCase {
    const char* what;
    const char* fen;
    Gen gen;
    Texts expected;  // the whole list, in order
    int result;      // what the generator returns (evasions: 1, or the number of checkers)
};

// Every list below was worked out by hand from the generation rules: group
// order, lowest square first within a group, lowest target first per piece.
const ListCase kLists[] = {
    {"start position: no captures", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", CAPS, {}, 0},
    {"start position: pawns a to h, single then double step, then the knights",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", NONCAPS,
     {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
      "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"},
     20},

    {"promotion outside check: queen capture, then queen push", "r6k/1P6/8/8/8/8/8/4K3 w - - 0 1", CAPS,
     {"b7a8q", "b7b8q"}, 2},
    {"promotion outside check: king, then N R B pushes, then N R B captures", "r6k/1P6/8/8/8/8/8/4K3 w - - 0 1",
     NONCAPS, {"e1d1", "e1f1", "e1d2", "e1e2", "e1f2", "b7b8n", "b7b8r", "b7b8b", "b7a8n", "b7a8r", "b7a8b"}, 11},
    {"in check: capturing the checker promotes to Q N R B", "r6k/1P6/8/8/8/8/8/K7 w - - 0 1", EVASIONS,
     {"a1b1", "a1b2", "b7a8q", "b7a8n", "b7a8r", "b7a8b"}, 1},
    {"in check: blocking by promotion gives Q N R B", "K6r/3P4/8/8/8/8/8/7k w - - 0 1", EVASIONS,
     {"a8a7", "a8b7", "d7d8q", "d7d8n", "d7d8r", "d7d8b"}, 1},

    {"castling comes right after its own rook's moves",
     "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", NONCAPS,
     {"e1d1", "e1f1", "e1d2", "e1e2", "e1f2", "a1b1", "a1c1", "a1d1", "a1a2", "a1a3", "a1a4", "a1a5", "a1a6",
      "a1a7", "e1c1", "h1f1", "h1g1", "h1h2", "h1h3", "h1h4", "h1h5", "h1h6", "h1h7", "e1g1"},
     24},
    {"black castles queen side after the a8 rook, king side after the h8 rook",
     "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", NONCAPS,
     {"e8d7", "e8e7", "e8f7", "e8d8", "e8f8", "a8a2", "a8a3", "a8a4", "a8a5", "a8a6", "a8a7", "a8b8", "a8c8",
      "a8d8", "e8c8", "h8h2", "h8h3", "h8h4", "h8h5", "h8h6", "h8h7", "h8f8", "h8g8", "e8g8"},
     24},

    {"edge pawns capture inward", "4k3/8/8/1p4p1/P6P/8/8/4K3 w - - 0 1", CAPS, {"a4b5", "h4g5"}, 2},
    {"black edge pawns capture inward", "4k3/8/8/p6p/1P4P1/8/8/4K3 b - - 0 1", CAPS, {"a5b4", "h5g4"}, 2},
    {"blocked pawns stay, the free ones push", "4k3/8/8/p6p/P5pP/6P1/8/4K3 w - - 0 1", NONCAPS,
     {"e1d1", "e1f1", "e1d2", "e1e2", "e1f2"}, 5},

    {"en passant would open the fifth rank to the rook", "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", CAPS, {}, 0},
    {"en passant with the rook off the rank", "8/8/8/K2pP3/7r/8/8/7k w - d6 0 1", CAPS, {"e5d6"}, 1},
    {"black: en passant would open the fourth rank", "8/8/8/8/R2pP2k/8/8/K7 b - e3 0 1", CAPS, {}, 0},
    {"black: en passant with the rook off the rank", "8/8/8/8/3pP2k/R7/8/K7 b - e3 0 1", CAPS, {"d4e3"}, 1},
    {"en passant along the pin diagonal b8-h2", "1b5k/8/8/3pP3/8/8/7K/8 w - d6 0 1", CAPS, {"e5d6"}, 1},
    {"en passant off the pin diagonal h8-b2", "k6b/8/8/3pP3/8/8/1K6/8 w - d6 0 1", CAPS, {}, 0},
    {"a pawn pinned on h8-b2 has no push either", "k6b/8/8/3pP3/8/8/1K6/8 w - d6 0 1", NONCAPS,
     {"b2a1", "b2b1", "b2c1", "b2a2", "b2c2", "b2a3", "b2b3", "b2c3"}, 8},

    {"king on a1, bishop on h8: each of b2..g7 is blocked", "7b/1R6/8/5P2/4P3/8/3PN3/K6k w - - 0 1", EVASIONS,
     {"a1b1", "a1a2", "b7b2", "e2c3", "e2d4", "d2d4", "e4e5", "f5f6", "b7g7"}, 1},
    {"king on a1, queen on h8: the same blocks", "7q/1R6/8/5P2/4P3/8/3PN3/K6k w - - 0 1", EVASIONS,
     {"a1b1", "a1a2", "b7b2", "e2c3", "e2d4", "d2d4", "e4e5", "f5f6", "b7g7"}, 1},
    {"double check: king moves only, the capture Rxb4 is not enough", "4r2k/8/8/8/Rb6/8/8/4K3 w - - 0 1", EVASIONS,
     {"e1d1", "e1f1", "e1f2"}, 2},
    {"knight check: king moves and captures of the knight, no castling", "7k/8/8/8/8/3n4/4P3/R3K3 w Q - 0 1",
     EVASIONS, {"e1d1", "e1f1", "e1d2", "e2d3"}, 1},
    {"defended checker next to the king: captures by every piece, lowest square first",
     "4R3/7k/8/8/2B5/5p2/R3r3/4K3 w - - 0 1", EVASIONS, {"e1d1", "e1f1", "a2e2", "c4e2", "e8e2"}, 1},
    {"the king cannot step back along the checking rank", "7k/8/8/8/8/8/8/r2K4 w - - 0 1", EVASIONS,
     {"d1c2", "d1d2", "d1e2"}, 1},
    {"check by a pawn that just stepped twice: en passant takes it", "7k/8/8/3Pp3/5K2/8/8/8 w - e6 0 1", EVASIONS,
     {"f4e5", "f4e3", "f4f3", "f4g3", "f4e4", "f4g4", "f4f5", "f4g5", "d5e6"}, 1},
    {"check by a rook: the en-passant square gives nothing", "7k/8/8/3Pp3/8/8/8/r6K w - e6 0 1", EVASIONS,
     {"h1g2", "h1h2"}, 1},

    {"rook pinned on a file takes the pinner", "4r2k/8/8/8/4R3/8/8/4K3 w - - 0 1", CAPS, {"e4e8"}, 1},
    {"rook pinned on a file moves along it", "4r2k/8/8/8/4R3/8/8/4K3 w - - 0 1", NONCAPS,
     {"e1d1", "e1f1", "e1d2", "e1e2", "e1f2", "e4e2", "e4e3", "e4e5", "e4e6", "e4e7"}, 10},
    {"bishop pinned on a file: no captures", "4r2k/8/8/8/4B3/8/8/4K3 w - - 0 1", CAPS, {}, 0},
    {"bishop pinned on a file: no moves", "4r2k/8/8/8/4B3/8/8/4K3 w - - 0 1", NONCAPS,
     {"e1d1", "e1f1", "e1d2", "e1e2", "e1f2"}, 5},
    {"knight pinned on a file: no moves", "4r2k/8/8/8/4N3/8/8/4K3 w - - 0 1", FULL,
     {"e1d1", "e1f1", "e1d2", "e1e2", "e1f2"}, 5},
    {"queen pinned on a diagonal moves along it", "8/8/8/4b3/8/2Q5/8/K6k w - - 0 1", FULL,
     {"c3e5", "a1b1", "a1a2", "a1b2", "c3b2", "c3d4"}, 6},
    {"pawn pinned on a file: single and double step", "4r2k/8/8/8/8/8/4P3/4K3 w - - 0 1", FULL,
     {"e1d1", "e1f1", "e1d2", "e1f2", "e2e3", "e2e4"}, 6},
    {"pawn pinned on a rank: no push, no capture", "8/8/8/3n4/r3P2K/8/8/7k w - - 0 1", FULL,
     {"h4g3", "h4h3", "h4g4", "h4g5", "h4h5"}, 5},
};

// Runs each row through its generator and compares order as well as content, so a reordered but
// complete list fails too. The checks in the loop are EXPECTs, so one bad row does not hide the
// rows after it.
TEST_F(Generate, ListsComeOutCompleteAndInGenerationOrder) {
    for (const ListCase& tc : kLists) {
        SCOPED_TRACE(std::string(tc.what) + ": " + tc.fen);
        setPosition(tc.fen);
        // Taken after the set-up and before the generator runs. The generator may alter the board
        // while it works as long as it puts everything back, since only the state afterwards is
        // compared.
        const auto before = snapshot();
        const auto l = runGen(tc.gen);
        // Coordinate text shows from, to and promotion only. A wrong captured piece or side would
        // pass here, which is why the field test below looks at the words themselves.
        EXPECT_EQ(texts(l.moves), tc.expected);
        // Outside check the result is the length of the list. For evasions it is not: the
        // double-check row returns 2 with three moves in its list, and the knight-check row
        // returns 1 with four.
        EXPECT_EQ(l.result, tc.result);
        EXPECT_TRUE(snapshot() == before) << "the generator left the board changed";
        // generateAll below is handed the pinned pieces but no checkers, so it has no way to
        // restrict itself to check evasions. Rows with the king in check therefore stop here.
        if (tc.gen == EVASIONS) continue;
        // The one-pass full list that perft and generate use is the two stages joined.
        const auto joined = runGen(FULL);
        Move list[MAX_MOVES];
        int n = 0;
        // k is the mover's own king square and c ^ 1 the other side, the one whose pieces do the
        // pinning.
        const int c = pos.onmove, k = pos.kingpos[c];
        generateAll(pos, c, k, pinnedPieces(pos, k, c ^ 1), list, &n);
        // Compares whole move words, not texts, and in order. For the queen pinned on c3, the
        // capture c3e5 must come first and the king moves a1b1, a1a2 and a1b2 after it, ahead of
        // the queen's quiet c3b2 and c3d4.
        EXPECT_EQ(std::vector<Move>(list, list + n), joined.moves);
    }
}

// Checks the fields that coordinate text cannot show. The position with the pawns on d5 and e5
// appears twice because the same black pawn is recorded in two ways: f4e5 lands on it and carries
// PAWN, while d5e6 lands on the empty square behind it and carries ENP.
TEST_F(Generate, MoveWordsCarryPieceSideCaptureAndPromotion) {
    struct FieldCase {
        const char* fen;
        const char* move;
        int piece, side, cap, prom;
    };
    const FieldCase cases[] = {
        {"r6k/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", PAWN, WHITE, ROOK, QUEEN},
        {"r6k/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8b", PAWN, WHITE, NONE, BISHOP},
        {"8/8/8/K2pP3/7r/8/8/7k w - d6 0 1", "e5d6", PAWN, WHITE, ENP, NONE},
        {"7k/8/8/3Pp3/5K2/8/8/8 w - e6 0 1", "d5e6", PAWN, WHITE, ENP, NONE},
        {"7k/8/8/3Pp3/5K2/8/8/8 w - e6 0 1", "f4e5", KING, WHITE, PAWN, NONE},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", KING, BLACK, NONE, NONE},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1", ROOK, BLACK, ROOK, NONE},
        {"4R3/7k/8/8/2B5/5p2/R3r3/4K3 w - - 0 1", "c4e2", BISHOP, WHITE, ROOK, NONE},
        {"8/8/8/4b3/8/2Q5/8/K6k w - - 0 1", "c3e5", QUEEN, WHITE, BISHOP, NONE},
    };
    for (const FieldCase& tc : cases) {
        SCOPED_TRACE(std::string(tc.fen) + " " + tc.move);
        setPosition(tc.fen);
        const Move m = findMove(tc.move);
        // A zero word means the move was not found. The ASSERT ends the whole test at that point,
        // because decoding fields from 0 would only add misleading failures.
        ASSERT_NE(m, 0u) << "move not generated";
        EXPECT_EQ(PIECE(m), tc.piece);
        EXPECT_EQ(ONMV(m), tc.side);
        EXPECT_EQ(CAP(m), tc.cap);
        EXPECT_EQ(PROM(m), tc.prom);
        // No bit may be set outside the fields of a move word; a stray one would make two words
        // for the same move compare unequal.
        EXPECT_EQ(m & ~MOVE_MASK, 0u);
    }
}

// Each row changes one condition against the "all free" position or its black counterpart. The
// king's path and the rook's path have different rules: an attack on b1 does not stop queen-side
// castling, since the king goes only from e1 to c1, but a piece standing on b1 does, since the
// rook must pass. The row without the h1 rook still claims the K right in its FEN, so the right
// alone must not be enough.
TEST_F(Generate, CastlingNeedsEmptyUnattackedSquaresNoCheckAndTheRook) {
    struct CastleCase {
        const char* what;
        const char* fen;
        bool kingSide, queenSide;  // whether the side to move's two castlings are produced
    };
    const CastleCase cases[] = {
        {"all free", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
        {"f1 occupied", "r3k2r/8/8/8/8/8/8/R3KB1R w KQkq - 0 1", false, true},
        {"g1 occupied", "r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1", false, true},
        {"b1 occupied", "r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", true, false},
        {"d1 occupied", "r3k2r/8/8/8/8/8/8/R2QK2R w KQkq - 0 1", true, false},
        {"f1 attacked", "r3k2r/8/8/8/8/7b/8/R3K2R w KQkq - 0 1", false, true},
        {"g1 attacked", "r3k2r/8/8/8/8/7n/8/R3K2R w KQkq - 0 1", false, true},
        {"d1 attacked", "r3k2r/8/8/8/b7/8/8/R3K2R w KQkq - 0 1", true, false},
        {"c1 attacked", "r3k2r/8/8/8/8/1n6/8/R3K2R w KQkq - 0 1", true, false},
        {"only b1 attacked", "r3k2r/8/8/8/8/n7/8/R3K2R w KQkq - 0 1", true, true},
        {"in check", "r3k2r/8/8/8/8/3n4/8/R3K2R w KQkq - 0 1", false, false},
        {"h1 rook missing", "r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", false, true},
        {"no rights", "r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", false, false},
        {"black: f8 attacked", "r3k2r/8/8/8/8/B7/8/R3K2R b KQkq - 0 1", false, true},
        {"black: only b8 attacked", "r3k2r/8/N7/8/8/8/8/R3K2R b KQkq - 0 1", true, true},
        {"black: c8 attacked", "r3k2r/8/8/8/8/8/8/R1R1K2R b KQkq - 0 1", true, false},
    };
    for (const CastleCase& tc : cases) {
        SCOPED_TRACE(std::string(tc.what) + ": " + tc.fen);
        setPosition(tc.fen);
        const bool white = pos.onmove == WHITE;
        // The position decides the generator: the row with the knight on d3 is in check and goes
        // through the evasions, which must not offer castling either.
        const Texts all = texts(runGen(checkersOf(pos, pos.onmove) ? EVASIONS : FULL).moves);
        auto has = [&](const char* m) { return std::find(all.begin(), all.end(), m) != all.end(); };
        // The king stands on e1 or e8 in each row, and a two-square king move can only be
        // castling, so the coordinate text is enough to recognise it.
        EXPECT_EQ(has(white ? "e1g1" : "e8g8"), tc.kingSide);
        EXPECT_EQ(has(white ? "e1c1" : "e8c8"), tc.queenSide);
    }
}

TEST_F(Generate, MateAndStalemateLeaveTheListEmpty) {
    // Fool's mate: in check, no evasion.
    setPosition("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
    const u64 ch = checkersOf(pos, WHITE);
    ASSERT_NE(ch, 0u);
    Move list[MAX_MOVES];
    // A stale count on purpose. If generate appended at the given count instead of starting
    // afresh, n would not come back as 0.
    int n = 99;
    EXPECT_EQ(generate(pos, ch, WHITE, list, &n, 1, 1), 0);
    EXPECT_EQ(n, 0);

    setPosition("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    ASSERT_EQ(checkersOf(pos, BLACK), 0u);
    n = 99;
    // Stalemate returns 0 just as mate does above, so a caller has to look at the checkers to tell
    // the two apart.
    EXPECT_EQ(generate(pos, 0, BLACK, list, &n, 1, 1), 0);
    EXPECT_EQ(n, 0) << "generate clears the list's count";
    // The two stages are also run separately, so that neither reports a move the wrapper might
    // have dropped.
    EXPECT_EQ(runGen(CAPS).result, 0);
    EXPECT_EQ(runGen(NONCAPS).result, 0);
}

// The last two arguments of generate ask for the capture stage and the quiet stage. The expected
// counts come from the list rows for the same positions.
TEST_F(Generate, WrapperPicksTheGeneratorsItIsAskedFor) {
    setPosition("r6k/1P6/8/8/8/8/8/4K3 w - - 0 1");
    Move list[MAX_MOVES];
    int n = 0;
    EXPECT_EQ(generate(pos, 0, WHITE, list, &n, 1, 0), 2);
    EXPECT_EQ(moveText(list[0]), "b7a8q");
    // n still holds 2 from the call before, yet the first quiet move is expected at list[0]: each
    // call overwrites the list from its start.
    EXPECT_EQ(generate(pos, 0, WHITE, list, &n, 0, 1), 11);
    EXPECT_EQ(moveText(list[0]), "e1d1");
    // Both stages together: 2 + 11 = 13, so no promotion is lost or produced twice.
    EXPECT_EQ(generate(pos, 0, WHITE, list, &n, 1, 1), 13);
    // In check the two flags are ignored: the evasions come regardless.
    setPosition("K6r/3P4/8/8/8/8/8/7k w - - 0 1");
    // Two king moves and four promotions on d8 make 6. The wrapper returns the number of moves
    // here, whereas the evasion generator itself returns 1 for this position in the list rows.
    EXPECT_EQ(generate(pos, checkersOf(pos, WHITE), WHITE, list, &n, 0, 0), 6);
    EXPECT_EQ(n, 6);
}

}  // namespace
