// How games end: judge on the position a game move reaches, the result line
// of each end, and which endings no sequence of moves can mate in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/adjudication.h"
#include "game/notation.h"
#include "game/record.h"
#include "support/engine_setup.h"

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Plays a coordinate move for the side to move and judges the position it
// reaches; -100 (and a failed test) when the text is not legal here.
int playAndJudge(const char* text) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%s", text);
    const int m = parseMove(pos, buf, pos.onmove, 0);
    EXPECT_GT(m, 0) << text << " is not legal here";
    if (m <= 0) return -100;
    playMove(pos, static_cast<Move>(m));
    return judge(pos);
}

struct EndCase {
    const char* name;
    const char* fen;
    std::vector<const char*> moves;
    int code;          // of the last move; every earlier move must give GAME_ON
    const char* line;  // the result line of the end, nullptr for none
};

const EndCase kEnds[] = {
    {"fool's mate", START, {"f2f3", "e7e5", "g2g4", "d8h4"}, GAME_BLACK_MATES, "0-1 {Black mates}"},
    {"scholar's mate", START, {"e2e4", "e7e5", "d1h5", "b8c6", "f1c4", "g8f6", "h5f7"}, GAME_WHITE_MATES,
     "1-0 {White mates}"},
    {"stalemate", "k7/8/8/1Q6/8/8/8/7K w - - 0 1", {"b5b6"}, GAME_STALEMATE, "1/2-1/2 {Stalemate}"},
    {"third occurrence of the start position", START,
     {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"}, GAME_REPETITION,
     "1/2-1/2 {Draw by Repetition}"},
    {"the double step's en-passant state keeps its position apart", START,
     {"e2e4", "b8c6", "g1f3", "c6b8", "f3g1", "b8c6", "g1f3", "c6b8", "f3g1", "b8c6"}, GAME_REPETITION,
     "1/2-1/2 {Draw by Repetition}"},
    {"hundredth quiet ply", "4k3/8/8/8/8/8/8/R3K3 w - - 99 80", {"a1a2"}, GAME_FIFTY,
     "1/2-1/2 {Draw by Fifty Move Rule}"},
    {"mate on the hundredth ply is a mate", "7k/8/6K1/8/8/8/8/R7 w - - 99 80", {"a1a8"}, GAME_WHITE_MATES,
     "1-0 {White mates}"},
    {"capture leaving king and knight", "4k3/8/8/8/8/8/3r4/3NK3 w - - 30 40", {"e1d2"}, GAME_MATERIAL,
     "1/2-1/2 {Insufficient material}"},
    // A knight against a bishop can still mate (with help): no claim.
    {"capture leaving a minor piece each", "4k3/8/8/8/8/5b2/3r4/3NK3 w - - 30 40", {"e1d2"}, GAME_ON, nullptr},
    {"capture leaving bishops on one colour", "4k3/8/8/8/8/5b2/3r4/3BK3 w - - 30 40", {"e1d2"}, GAME_MATERIAL,
     "1/2-1/2 {Insufficient material}"},
    {"bare minors set up long after the last capture", "4k3/8/8/8/8/8/8/3NK3 w - - 10 40", {"e1f1"}, GAME_ON,
     nullptr},
    {"rook left after the capture", "4k3/8/8/8/8/8/3r4/R2NK3 w - - 30 40", {"e1d2"}, GAME_ON, nullptr},
};

TEST(Judge, GameEndsAreFoundOnTheRightMove) {
    for (const EndCase& c : kEnds) {
        SCOPED_TRACE(c.name);
        setPosition(c.fen);
        std::vector<int> codes;
        for (const char* m : c.moves) codes.push_back(playAndJudge(m));
        std::vector<int> wanted(c.moves.size(), GAME_ON);
        wanted.back() = c.code;
        EXPECT_EQ(codes, wanted);
        const char* text = resultText(codes.back());
        EXPECT_EQ(text ? std::string(text) : std::string("(none)"), c.line ? c.line : "(none)");
    }
}

TEST(Judge, MovesAfterAnEndAreJudgedAgain) {
    // Nothing marks the game as over: a further repetition is found again,
    // and a move that leaves the repetition is not.
    setPosition(START);
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"}) ASSERT_EQ(playAndJudge(m), GAME_ON);
    EXPECT_EQ(playAndJudge("f6g8"), GAME_REPETITION);
    EXPECT_EQ(playAndJudge("g1f3"), GAME_REPETITION);
    EXPECT_EQ(playAndJudge("e7e5"), GAME_ON);
}

TEST(ResultText, NoLineWhileTheGameGoesOn) {
    EXPECT_EQ(resultText(GAME_ON), nullptr);
    EXPECT_EQ(resultText(GAME_NO_REPLY), nullptr);
}

// Insufficient material is claimed only where no legal sequence of moves
// can mate; the first five are endings xboard refused as false claims.
TEST(MateImpossible, OnlyWhereNoSequenceOfMovesCanMate) {
    const struct {
        const char* fen;
        bool impossible;
    } cases[] = {
        {"8/3Kn3/8/2k5/8/8/B7/8 w - - 0 1", false},      // bishop against knight
        {"7N/8/8/2K1b3/8/8/4k3/8 b - - 0 1", false},     // knight against bishop
        {"8/8/8/3b4/3B4/8/4k3/6K1 w - - 0 1", false},    // bishops on opposite colours
        {"8/5k2/8/5n2/3N4/3K4/8/8 b - - 0 1", false},    // knight against knight
        {"8/4k3/8/8/5n2/8/3K4/5B2 b - - 0 1", false},    // bishop against knight
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},         // bare kings
        {"4k3/8/8/8/8/8/8/3BK3 w - - 0 1", true},        // bishop against a bare king
        {"4k3/8/8/8/8/8/8/3NK3 b - - 0 1", true},        // knight against a bare king
        {"3nk3/8/8/8/8/8/8/4K3 w - - 0 1", true},        // black knight against a bare king
        {"2b1k3/8/8/8/8/8/8/3BK3 w - - 0 1", true},      // bishops on light squares
        {"4k3/8/8/8/8/8/1b6/B3K3 w - - 0 1", true},      // bishops on dark squares
        {"3bk3/8/8/8/8/8/8/3BK3 w - - 0 1", false},      // light against dark
        {"4k3/8/8/8/8/8/8/2NNK3 w - - 0 1", false},      // two knights
        {"4k3/8/8/8/8/8/8/2BBK3 w - - 0 1", false},      // two bishops of one side
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},      // a pawn
    };
    for (const auto& c : cases) {
        setPosition(c.fen);
        EXPECT_EQ(mateImpossible(pos), c.impossible) << c.fen;
    }
}

}  // namespace
