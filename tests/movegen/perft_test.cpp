// Perft against the reference counts, the divide output, and the edge of
// the depth range.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "movegen/perft.h"
#include "movegen_lists.h"
#include "support/engine_setup.h"

namespace {

class Perft : public ::testing::Test {
  protected:
    void SetUp() override { initEngineTables(); }
};

struct SuiteEntry {
    int line;
    std::string fen;
    int depth;
    uint64_t count;
};

std::vector<SuiteEntry> readSuite(const std::string& path) {
    std::vector<SuiteEntry> out;
    std::ifstream in(path);
    std::string text;
    for (int line = 1; std::getline(in, text); line++) {
        if (text.empty() || text[0] == '#') continue;
        const size_t semi = text.find(';');
        if (semi == std::string::npos) continue;
        std::string fen = text.substr(0, semi);
        while (!fen.empty() && fen.back() == ' ') fen.pop_back();
        for (size_t p = text.find(";D", semi); p != std::string::npos; p = text.find(";D", p + 2)) {
            int d;
            unsigned long long n;
            if (std::sscanf(text.c_str() + p, ";D%d %llu", &d, &n) == 2) out.push_back({line, fen, d, n});
        }
    }
    return out;
}

// Every ";Dn count" of a suite up to the node budget (lowered for emulated
// builds), with the board compared bit for bit before and after each walk.
void checkSuite(const char* file, bool chess960, uint64_t budget) {
    const std::string path = std::string(KELVARIS_TEST_DATA) + "/perft/" + file;
    const auto entries = readSuite(path);
    ASSERT_FALSE(entries.empty()) << "suite not found or unreadable: " << path;
    int run = 0, positions = 0;
    std::string lastFen;
    const auto t0 = std::chrono::steady_clock::now();
    for (const SuiteEntry& e : entries) {
        if (e.count > budget) continue;
        SCOPED_TRACE("suite line " + std::to_string(e.line) + ": " + e.fen + " D" + std::to_string(e.depth));
        setPosition(e.fen, chess960);
        if (e.fen != lastFen) positions++;
        lastFen = e.fen;
        const BoardSnapshot before = snapshot();
        const int side = pos.onmove, ply = plyIndex(pos);
        EXPECT_EQ(perft(pos, pos.onmove, e.depth, 0), e.count);
        EXPECT_TRUE(snapshot() == before);
        EXPECT_EQ(pos.onmove, side);
        EXPECT_EQ(plyIndex(pos), ply);
        run++;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // A figure for the log, not a check.
    std::printf("perft %s: %d counts from %d positions under a budget of %llu nodes, %.2f s\n", file, run, positions,
                static_cast<unsigned long long>(budget), s);
    EXPECT_GT(positions, 0) << "the budget left nothing to check";
}

TEST_F(Perft, SuiteCountsMatchAndTheBoardComesBackUnchanged) {
    checkSuite("suite.epd", false, KELVARIS_PERFT_BUDGET);
}

// Chess960 start positions and positions of random play from them with
// rights left, in Shredder-FEN, counted by another engine. A fifth of the
// budget keeps the counts to depth 4 (all but 21 of them), where the
// positions of play castle often; the deeper ones are
// bench/perft_vs_stockfish.sh -960's.
TEST_F(Perft, Chess960SuiteCountsMatchAndTheBoardComesBackUnchanged) {
    checkSuite("chess960.epd", true, KELVARIS_PERFT_BUDGET / 5);
}

// perft counts its last ply without building the list; at every node two
// plies deep into each suite position, the counts equal the lists' lengths.
void compareCountsBelow(int depth) {
    const int c = pos.onmove, k = pos.kingpos[c];
    const u64 ch = checkersOf(pos, c), pin = pinnedPieces(pos, k, c ^ 1);
    const movegen_lists::Listed l = movegen_lists::runGen(ch ? movegen_lists::EVASIONS : movegen_lists::FULL);
    ASSERT_EQ(ch ? countCheckEsc(pos, ch, ~pin, c, k) : countAll(pos, c, k, pin), static_cast<int>(l.moves.size()));
    if (depth == 0) return;
    for (Move m : l.moves) {
        doMove(pos, m, c);
        pos.onmove ^= 1;
        compareCountsBelow(depth - 1);
        pos.onmove ^= 1;
        undoMove(pos, m, c);
        if (testing::Test::HasFatalFailure()) return;
    }
}

// Both ways of counting bits, where the build and the processor offer two.
TEST_F(Perft, LastPlyCountsEqualTheGeneratedLists) {
    const auto entries = readSuite(std::string(KELVARIS_TEST_DATA) + "/perft/suite.epd");
    ASSERT_FALSE(entries.empty());
    const bool popcount = hasPopcount;
    for (const bool hard : {false, true}) {
        if (hard && !popcount) continue;
        hasPopcount = hard;
        SCOPED_TRACE(hard ? "popcount build" : "table build");
        std::string lastFen;
        for (const SuiteEntry& e : entries) {
            if (e.fen == lastFen) continue;
            lastFen = e.fen;
            SCOPED_TRACE("suite line " + std::to_string(e.line) + ": " + e.fen);
            setPosition(e.fen);
            compareCountsBelow(2);
            if (HasFatalFailure()) break;
        }
        hasPopcount = popcount;
        if (HasFatalFailure()) return;
    }
}

std::string divideOutput(int depth, uint64_t* total) {
    testing::internal::CaptureStdout();
    *total = perft(pos, pos.onmove, depth, 1);
    return testing::internal::GetCapturedStdout();
}

TEST_F(Perft, DivideListsRootMovesInGenerationOrderWithoutATotal) {
    struct Case {
        const char* fen;
        int depth;
        const char* expected;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1,
         "a2a3 1\na2a4 1\nb2b3 1\nb2b4 1\nc2c3 1\nc2c4 1\nd2d3 1\nd2d4 1\ne2e3 1\ne2e4 1\n"
         "f2f3 1\nf2f4 1\ng2g3 1\ng2g4 1\nh2h3 1\nh2h4 1\nb1a3 1\nb1c3 1\ng1f3 1\ng1h3 1\n"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 2,
         "a2a3 20\na2a4 20\nb2b3 20\nb2b4 20\nc2c3 20\nc2c4 20\nd2d3 20\nd2d4 20\ne2e3 20\ne2e4 20\n"
         "f2f3 20\nf2f4 20\ng2g3 20\ng2g4 20\nh2h3 20\nh2h4 20\nb1a3 20\nb1c3 20\ng1f3 20\ng1h3 20\n"},
        // Queen promotions among the captures, the under-promotions after the king moves.
        {"r6k/1P6/8/8/8/8/8/4K3 w - - 0 1", 1,
         "b7a8q 1\nb7b8q 1\ne1d1 1\ne1f1 1\ne1d2 1\ne1e2 1\ne1f2 1\n"
         "b7b8n 1\nb7b8r 1\nb7b8b 1\nb7a8n 1\nb7a8r 1\nb7a8b 1\n"},
        // In check the four promotions of one block come together.
        {"K6r/3P4/8/8/8/8/8/7k w - - 0 1", 1, "a8a7 1\na8b7 1\nd7d8q 1\nd7d8n 1\nd7d8r 1\nd7d8b 1\n"},
        // Checkmated and stalemated: no lines at all.
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 3, ""},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 3, ""},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::string(tc.fen) + " depth " + std::to_string(tc.depth));
        setPosition(tc.fen);
        uint64_t total = 0;
        EXPECT_EQ(divideOutput(tc.depth, &total), tc.expected);
        uint64_t sum = 0;
        std::istringstream lines(tc.expected);
        std::string move;
        unsigned long long n;
        while (lines >> move >> n) sum += n;
        EXPECT_EQ(total, sum);
    }
}

// Castling prints as the king's step and en passant as the pawn's diagonal:
// every divide line names the root move as the coordinate text of its word.
TEST_F(Perft, DivideLinesNameTheMovesAsCoordinates) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/8/8/K2pP3/7r/8/8/7k w - d6 0 1",
        "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        setPosition(fen);
        const auto l =
            movegen_lists::runGen(checkersOf(pos, pos.onmove) ? movegen_lists::EVASIONS : movegen_lists::FULL);
        std::string expected;
        for (Move m : l.moves) expected += moveText(m) + " 1\n";
        uint64_t total = 0;
        EXPECT_EQ(divideOutput(1, &total), expected);
        EXPECT_EQ(total, l.moves.size());
    }
}

// The deepest depth perft takes, on a side with no move, which keeps it
// cheap. A walk past a list's storage would show up in the sanitizer build.
TEST_F(Perft, DeepestDepthOnASideWithNoMove) {
    setPosition("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    const BoardSnapshot start = snapshot();
    for (int d = 1; d <= PERFT_MAX_DEPTH; d++) EXPECT_EQ(perft(pos, pos.onmove, d, 0), 0u) << "depth " << d;
    uint64_t total = 1;
    EXPECT_EQ(divideOutput(PERFT_MAX_DEPTH, &total), "");
    EXPECT_EQ(total, 0u);
    EXPECT_TRUE(snapshot() == start);
}

// A poll that ends the count at its n-th ask (never with n = 0), counting the asks.
struct StopAt {
    int n;
    int asks = 0;
    static bool ask(void* self) {
        StopAt& s = *static_cast<StopAt*>(self);
        return ++s.asks == s.n;
    }
};

// A count asks its poll while it runs and ends at once when told: with the
// board as it was, and, for divide, with whole lines of the root moves
// counted to the end only.
TEST_F(Perft, APollIsAskedAndCanEndTheCount) {
    const char* const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const uint64_t depth5 = 4865609;
    setPosition(start);
    const BoardSnapshot before = snapshot();
    uint64_t full = 0;
    const std::string fullDivide = divideOutput(5, &full);
    ASSERT_EQ(full, depth5);

    StopAt never{0};
    PerftPoll poll{StopAt::ask, &never, true};
    EXPECT_EQ(perft(pos, pos.onmove, 5, 0, &poll), depth5);
    EXPECT_FALSE(poll.stopped);
    EXPECT_GT(never.asks, 1) << "a count of millions asks along the way";
    EXPECT_TRUE(snapshot() == before);

    StopAt first{1};
    poll = PerftPoll{StopAt::ask, &first, false};
    EXPECT_LT(perft(pos, pos.onmove, 5, 0, &poll), depth5);
    EXPECT_TRUE(poll.stopped);
    EXPECT_EQ(first.asks, 1) << "no ask after the one that ended it";
    EXPECT_TRUE(snapshot() == before);

    StopAt second{2};
    poll = PerftPoll{StopAt::ask, &second, false};
    testing::internal::CaptureStdout();
    perft(pos, pos.onmove, 5, 1, &poll);
    const std::string cut = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(poll.stopped);
    EXPECT_LT(cut.size(), fullDivide.size());
    EXPECT_EQ(fullDivide.compare(0, cut.size(), cut), 0) << "whole lines of the full divide, in order:\n" << cut;
    EXPECT_TRUE(cut.empty() || cut.back() == '\n');
    EXPECT_TRUE(snapshot() == before);

    // Depth 1 is one count, with nothing to ask.
    StopAt none{1};
    poll = PerftPoll{StopAt::ask, &none, false};
    EXPECT_EQ(perft(pos, pos.onmove, 1, 0, &poll), 20u);
    EXPECT_EQ(none.asks, 0);
}

// Rights and en-passant squares the board cannot back are dropped at set-up,
// so they never turn into moves: the tree is the one of the honest FEN.
TEST_F(Perft, ImpossibleRightsAndEnPassantSquaresGiveNoMoves) {
    struct Case {
        const char* bogus;
        const char* honest;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
        {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R4K1R w kq - 0 1"},
        {"r3k2r/8/8/8/8/8/8/1R2K1R1 w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/1R2K1R1 w kq - 0 1"},
        {"1r2k1r1/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "1r2k1r1/8/8/8/8/8/8/R3K2R b KQ - 0 1"},
        // No black pawn on e5 to take.
        {"4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1", "4k3/8/8/3P4/8/8/8/4K3 w - - 0 1"},
        // A pawn on e5, but e7 is taken: it cannot have just stepped from there.
        {"4k3/4b3/8/3Pp3/8/8/8/4K3 w - e6 0 1", "4k3/4b3/8/3Pp3/8/8/8/4K3 w - - 0 1"},
        // The square it passed over is taken.
        {"4k3/8/4n3/3Pp3/8/8/8/4K3 w - e6 0 1", "4k3/8/4n3/3Pp3/8/8/8/4K3 w - - 0 1"},
        // Wrong rank for white to move.
        {"4k3/8/8/8/3pP3/8/8/4K3 w - e3 0 1", "4k3/8/8/8/3pP3/8/8/4K3 w - - 0 1"},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e6 0 1", "4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.bogus);
        setPosition(tc.honest);
        const int honestFlags = pos.flags;
        uint64_t honest[4];
        for (int d = 1; d <= 4; d++) honest[d - 1] = perft(pos, pos.onmove, d, 0);
        setPosition(tc.bogus);
        EXPECT_EQ(pos.flags, honestFlags);
        for (int d = 1; d <= 4; d++) EXPECT_EQ(perft(pos, pos.onmove, d, 0), honest[d - 1]) << "depth " << d;
    }
}

}  // namespace
