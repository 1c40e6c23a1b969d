// The tuned evaluation: hand-worked counts of its terms, the colour symmetry
// of its counts and of its table, and that the counts the tuner fits are the
// ones the evaluation scores.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "eval/tuned.h"
#include "eval/tuned_weights.h"
#include "support/engine_setup.h"
#include "suite_walk.h"

namespace {

EvalTrace traceOf(const std::string& fen) {
    setPosition(fen);
    EvalTrace t;
    traceTuned(pos, pos.onmove, &t);
    return t;
}

// The same position with the colours swapped and the board turned over.
std::string mirrorFen(const std::string& fen) {
    std::vector<std::string> f;
    size_t a = 0;
    while (a < fen.size()) {
        const size_t b = fen.find(' ', a);
        f.push_back(fen.substr(a, b == std::string::npos ? std::string::npos : b - a));
        if (b == std::string::npos) break;
        a = b + 1;
    }
    std::vector<std::string> ranks;
    for (size_t s = 0, e; s <= f[0].size(); s = e + 1) {
        e = f[0].find('/', s);
        if (e == std::string::npos) e = f[0].size();
        ranks.push_back(f[0].substr(s, e - s));
    }
    std::string board;
    for (size_t i = ranks.size(); i-- > 0;) {
        for (char c : ranks[i]) board += std::isupper(c) ? char(std::tolower(c)) : char(std::toupper(c));
        if (i) board += '/';
    }
    std::string rights;
    for (char c : std::string("KQkq")) {
        const char want = std::isupper(c) ? char(std::tolower(c)) : char(std::toupper(c));
        if (f[2].find(want) != std::string::npos) rights += c;
    }
    std::string ep = f[3];
    if (ep != "-") ep[1] = ep[1] == '3' ? '6' : '3';
    return board + (f[1] == "w" ? " b " : " w ") + (rights.empty() ? "-" : rights) + " " + ep + " " + f[4] + " " + f[5];
}

struct TermCase {
    const char* what;
    const char* fen;
    std::vector<std::pair<int, int>> counts;  // term, White's count minus Black's
};

// Worked by hand; each case names only the terms it is about.
const TermCase kTermCases[] = {
    {"lone passed pawn on its first step", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
     {{T_MATERIAL + TP_PAWN, 1}, {T_PASSED + 1, 1}, {T_PASSED_FREE + 1, 1}, {T_PAWN_ISOLATED, 1}, {T_TEMPO, 1}}},
    // Rank 6: weight 3; e7 is 6 from a1 and 1 from e8.
    {"far passed pawn and the kings", "4k3/8/4P3/8/8/8/8/K7 b - - 0 1",
     {{T_PASSED + 5, 1}, {T_PASSED_FREE + 5, 1}, {T_PASSED_OWN_KING + 6, 3}, {T_PASSED_ENEMY_KING + 1, 3}, {T_TEMPO, -1}}},
    {"blocked passed pawn", "4k3/8/4n3/4P3/8/8/8/4K3 w - - 0 1", {{T_PASSED + 4, 1}, {T_PASSED_FREE + 4, 0}}},
    // Only the front pawn of a doubled pair is passed; both are isolated.
    {"doubled pawns", "4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1",
     {{T_PAWN_DOUBLED, 1}, {T_PAWN_ISOLATED, 2}, {T_PASSED + 1, 0}, {T_PASSED + 2, 1}}},
    // d3 has only e4 beside it, ahead, and c5 covers d4; d3 protects e4.
    {"backward and connected pawns", "4k3/8/8/2p5/4P3/3P4/8/4K3 w - - 0 1",
     {{T_PAWN_BACKWARD, 1}, {T_PAWN_CONNECTED + 3, 1}, {T_PAWN_CONNECTED + 2, 0}, {T_PAWN_ISOLATED, -1},
      {T_PASSED + 3, 1}, {T_PASSED_OWN_KING + 4, 1}, {T_PASSED_ENEMY_KING + 3, 1}}},
    {"pawns side by side", "4k3/8/8/8/3PP3/8/8/4K3 w - - 0 1", {{T_PAWN_CONNECTED + 3, 2}, {T_PAWN_ISOLATED, 0}}},
    {"bishop pair and open file", "r3k3/p7/8/8/8/8/8/2B1KB1R w - - 0 1",
     {{T_BISHOP_PAIR, 1}, {T_ROOK_OPEN, 1}, {T_ROOK_SEMI_OPEN, 0}, {T_MATERIAL + TP_BISHOP, 2}}},
    {"half-open file for black", "3rk3/8/8/8/8/8/3P4/4K3 w - - 0 1", {{T_ROOK_SEMI_OPEN, -1}, {T_ROOK_OPEN, 0}}},
    // Nf6 reaches d7 and e8 of the king's zone: 2 x 2 units; Black has none.
    {"knight on the king zone", "4k3/8/5N2/8/8/8/8/4K3 b - - 0 1",
     {{T_KING_ATTACK + 4, 1}, {T_KING_ATTACK + 0, -1}, {T_MOB_KNIGHT + 8, 1}}},
    // Qe2 reaches e7 and e8 up the file: 2 x 5 units.
    {"queen on the king zone", "4k3/8/8/8/8/8/4Q3/K7 b - - 0 1", {{T_KING_ATTACK + 10, 1}}},
    {"pawn attacks a knight", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", {{T_THREAT_BY_PAWN + 0, 1}}},
    {"knight attacks a rook and a queen", "4k3/8/2r1q3/8/3N4/8/8/4K3 w - - 0 1",
     {{T_THREAT_BY_MINOR + 0, 1}, {T_THREAT_BY_MINOR + 1, 1}}},
    {"rook attacks a queen", "4k3/8/8/8/q6R/8/8/4K3 w - - 0 1", {{T_THREAT_BY_ROOK, 1}}},
    {"knight outpost", "4k3/8/8/3N4/4P3/8/8/4K3 w - - 0 1", {{T_KNIGHT_OUTPOST, 1}}},
    {"a pawn can chase it", "4k3/2p5/8/3N4/4P3/8/8/4K3 w - - 0 1", {{T_KNIGHT_OUTPOST, 0}}},
    {"king shield", "4k3/8/8/8/8/7P/5PP1/6K1 w - - 0 1",
     {{T_SHIELD_NEAR, 2}, {T_SHIELD_FAR, 1}, {T_KING_OPEN_FILE, -1}}},
    // The knight in the corner reaches b3 and c2; a pawn on c2 of its own
    // and a square covered by an enemy pawn do not count.
    {"knight mobility", "4k3/8/8/8/p7/8/2P5/N3K3 w - - 0 1", {{T_MOB_KNIGHT + 0, 1}}},
    // h8 is Black's h1.
    {"piece squares from the owner's side", "4k2r/8/8/8/8/8/8/R3K3 w - - 0 1",
     {{T_PST + TP_ROOK * 64 + 0, 1}, {T_PST + TP_ROOK * 64 + 7, -1}, {T_PST + TP_KING * 64 + 4, 0}}},
};

}  // namespace

TEST(TunedEval, CountsOfHandWorkedPositions) {
    for (const auto& c : kTermCases) {
        const EvalTrace t = traceOf(c.fen);
        for (const auto& [term, count] : c.counts) EXPECT_EQ(t.coef[term], count) << c.what << ", term " << term;
    }
}

TEST(TunedEval, PhaseAndScaleOfTheEndGame) {
    struct Case {
        const char* fen;
        int phase, scale;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 24, SCALE_NORMAL},
        {"4k3/8/8/8/8/8/8/4KB2 w - - 0 1", 1, SCALE_NORMAL / 4},   // a bishop up, no pawn
        {"4k3/8/8/8/8/8/8/3RKB2 b - - 0 1", 3, SCALE_NORMAL},      // a rook and a bishop up
        {"4kr2/8/8/8/8/8/8/3RKB2 w - - 0 1", 5, SCALE_NORMAL / 4}, // rook and bishop against rook
        {"4k3/4p3/8/8/8/8/8/4K3 w - - 0 1", 0, SCALE_NORMAL},
        {"2b1k3/4p3/8/8/8/8/4P3/2B1K3 w - - 0 1", 2, SCALE_NORMAL / 2},  // bishops on opposite colours
        {"4kb2/4p3/8/8/8/8/4P3/2B1K3 w - - 0 1", 2, SCALE_NORMAL},      // on the same colour
    };
    for (const auto& c : cases) {
        const EvalTrace t = traceOf(c.fen);
        EXPECT_EQ(t.phase, c.phase) << c.fen;
        EXPECT_EQ(t.scale, c.scale) << c.fen;
    }
}

TEST(TunedEval, MirroredPositionsCountAndScoreAlike) {
    const char* const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "2kr3r/pp1q1ppp/2n1bn2/2bpp3/4P3/2NP1N2/PPPQBPPP/R3K2R b KQ - 4 9",
        "6k1/5pp1/4p2p/3pP3/1r1P1P2/p4K1P/P5P1/R7 w - - 0 40",
        "8/8/4k3/3pP3/3K4/8/8/8 w - d6 0 50",
        "2b1k3/4p3/8/8/8/8/4P3/2B1K3 b - - 0 1",
    };
    for (const char* fen : fens) {
        const std::string m = mirrorFen(fen);
        const EvalTrace a = traceOf(fen);
        const int score = evalTuned(pos, pos.onmove);
        const EvalTrace b = traceOf(m);
        EXPECT_EQ(evalTuned(pos, pos.onmove), score) << fen << " and " << m;
        EXPECT_EQ(a.phase, b.phase) << fen;
        EXPECT_EQ(a.scale, b.scale) << fen;
        for (int i = 0; i < TERM_COUNT; i++) ASSERT_EQ(a.coef[i], -b.coef[i]) << fen << ", term " << i;
    }
}

// Everything two plies below each perft suite position: the tuner's counts
// under the engine's table give the engine's score, the popcount build
// scores as the table build, and the pawn cache changes no score, whether
// the structure is summed afresh, found, or found after another structure
// took its slot (one small cache over thousands of structures).
TEST(TunedEval, TraceScoresAsTheEvaluation) {
    initEngineTables();
    const bool popcount = hasPopcount;
    static PawnCache cache;
    const int visited = kelvaris_test::walkSuite(2, [popcount] {
        for (int side = WHITE; side <= BLACK; side++) {
            EvalTrace t;
            traceTuned(pos, side, &t);
            hasPopcount = false;
            const int table = evalTuned(pos, side);
            ASSERT_EQ(scoreTrace(t, tunedWeights, side), table);
            ASSERT_EQ(evalTuned(pos, side, cache), table);
            hasPopcount = popcount;
            ASSERT_EQ(evalTuned(pos, side), table);
            ASSERT_EQ(evalTuned(pos, side, cache), table);
        }
    });
    hasPopcount = popcount;
    EXPECT_GT(visited, 500) << "perft suite not found under " << KELVARIS_TEST_DATA;
}
