// Whole games over real pipes: the result lines, take-backs, the repetition
// rule across a set-up, who plays on after a game ends, and a record that
// runs full.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/frontend_session.h"

using kelvaris_test::perftLines;
using kelvaris_test::REPLY_MS;
using kelvaris_test::Session;
using Lines = std::vector<std::string>;

namespace {

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const std::regex MOVE_LINE("^move [a-h][1-8][a-h][1-8][qrbn]?$");

TEST(Game, ResultLinesAreAnnouncedOnTheMoveThatEndsTheGame) {
    struct Case {
        const char* name;
        const char* fen;
        Lines moves;  // all but the last must pass without a word
        const char* result;
    };
    const Case cases[] = {
        {"fool's mate", START, {"f2f3", "e7e5", "g2g4", "d8h4"}, "0-1 {Black mates}"},
        {"scholar's mate", START, {"e4", "e5", "Qh5", "Nc6", "Bc4", "Nf6", "Qxf7"}, "1-0 {White mates}"},
        {"stalemate", "k7/8/8/1Q6/8/8/8/7K w - - 0 1", {"b5b6"}, "1/2-1/2 {Stalemate}"},
        {"knights out and back twice", START, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"},
         "1/2-1/2 {Draw by Repetition}"},
        {"hundredth quiet ply", "4k3/8/8/8/8/8/8/R3K3 w - - 99 80", {"a1a2"}, "1/2-1/2 {Draw by Fifty Move Rule}"},
        {"king takes the last rook", "4k3/8/8/8/8/8/3r4/3NK3 w - - 30 40", {"Kxd2"},
         "1/2-1/2 {Insufficient material}"},
    };
    Session s;
    s.ask("force");
    for (const Case& c : cases) {
        s.ask(std::string("setboard ") + c.fen);
        const Lines early(c.moves.begin(), c.moves.end() - 1);
        EXPECT_EQ(s.exchange(early), Lines{}) << c.name;
        EXPECT_EQ(s.ask(c.moves.back()), Lines{c.result}) << c.name;
    }
    EXPECT_EQ(s.stderrSoFar(), Lines{});
}

TEST(Game, RepetitionCountsTheSetUpPosition) {
    // The set-up position is the first occurrence: its third comes after
    // eight plies, not twelve.
    Session s;
    s.exchange({"force", "e2e4", "e7e5"});  // moves before the set-up must not count
    s.ask("setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
    const Lines dance = {"g1f3", "g8f6", "f3g1", "f6g8"};
    EXPECT_EQ(s.exchange(dance), Lines{}) << "the second occurrence is no draw";
    EXPECT_EQ(s.exchange(Lines(dance.begin(), dance.end() - 1)), Lines{});
    EXPECT_EQ(s.ask(dance.back()), Lines{"1/2-1/2 {Draw by Repetition}"});
}

TEST(Game, UndoAndRemoveRestoreThePosition) {
    Session s;
    s.exchange({"force", "sd 2"});
    // divide at depth 2 lists every move with its count: a fingerprint of
    // the board, the side to move, castling and en-passant rights.
    auto fingerprint = [&s] { return s.ask("divide"); };
    const Lines atStart = fingerprint();
    ASSERT_EQ(atStart.size(), 20u);
    std::vector<Lines> after;  // after[i]: the position after i + 1 moves
    // An en-passant chance, a capture, castling rights lost by a king move.
    for (const char* m : {"e2e4", "d7d5", "e4e5", "f7f5", "e5f6", "e7f6", "e1e2"}) {
        ASSERT_EQ(s.ask(m), Lines{}) << m;
        after.push_back(fingerprint());
    }
    ASSERT_EQ(s.stderrSoFar(), Lines{});
    EXPECT_EQ(s.ask("undo"), Lines{});
    EXPECT_EQ(fingerprint(), after[5]);
    EXPECT_EQ(s.ask("remove"), Lines{});
    EXPECT_EQ(fingerprint(), after[3]) << "remove takes back two plies";
    EXPECT_EQ(s.exchange({"remove", "undo"}), Lines{});
    EXPECT_EQ(fingerprint(), after[0]);
    // One ply left: "remove" refuses and keeps it, "undo" takes it back.
    EXPECT_EQ(s.ask("remove"), Lines{"Error (no move to undo): remove"});
    EXPECT_EQ(fingerprint(), after[0]);
    EXPECT_EQ(s.ask("undo"), Lines{});
    EXPECT_EQ(fingerprint(), atStart);
    EXPECT_EQ(s.ask("undo"), Lines{"Error (no move to undo): undo"});
    EXPECT_EQ(fingerprint(), atStart);
    // The taken-back moves can be played again.
    EXPECT_EQ(s.exchange({"e2e4", "d7d5", "e4e5", "f7f5"}), Lines{});
    EXPECT_EQ(fingerprint(), after[3]);
    EXPECT_EQ(s.stderrSoFar(), Lines{});
}

TEST(Game, TakeBacksStopAtASetUpPosition) {
    Session s;
    s.exchange({"force", "e2e4", "e7e5", "g1f3", "sd 1"});
    s.ask("setboard 4k3/8/8/8/8/8/8/R3K3 w Q - 0 30");
    const Lines setUp = s.ask("perft");
    ASSERT_EQ(setUp, perftLines({16}));  // five king moves, castling, ten rook moves
    EXPECT_EQ(s.ask("a1a8"), Lines{});
    EXPECT_EQ(s.ask("remove"), Lines{"Error (no move to undo): remove"});
    EXPECT_EQ(s.ask("perft"), perftLines({3})) << "the checked king's three moves: the rook move still stands";
    EXPECT_EQ(s.ask("undo"), Lines{});
    EXPECT_EQ(s.ask("perft"), setUp);
    EXPECT_EQ(s.ask("undo"), Lines{"Error (no move to undo): undo"});
    EXPECT_EQ(s.ask("perft"), setUp);
}

TEST(Game, AfterTheOpponentEndsTheGameTheEngineStopsPlaying) {
    Session s;
    s.exchange({"sd 2", "nopost"});
    // The engine plays black; white's capture leaves bare minor material.
    s.ask("setboard 4k3/8/8/8/8/8/3r4/3NK3 w - - 30 40");
    EXPECT_EQ(s.ask("Kxd2"), Lines{"1/2-1/2 {Insufficient material}"}) << "and no move of the engine";
    // It plays neither side now: a new position and a white move get no reply.
    s.ask(std::string("setboard ") + START);
    EXPECT_EQ(s.ask("e2e4"), Lines{});
    // It plays again only when told so, for the side on move.
    s.pipe.send("go");
    auto reply = s.pipe.expectLine(MOVE_LINE, REPLY_MS);
    EXPECT_TRUE(reply) << reply.describe();
}

TEST(Game, AfterItsOwnGameEndingMoveTheEngineKeepsItsSide) {
    Session s;
    s.exchange({"sd 2", "nopost"});
    // Black to move mates with Ra1; the engine is black and moves at once.
    s.pipe.send("setboard r5k1/8/8/8/8/8/6PP/7K b - - 0 1");
    auto mate = s.pipe.expectLine(std::string("0-1 {Black mates}"), REPLY_MS);
    ASSERT_TRUE(mate) << mate.describe();
    EXPECT_EQ(mate.skipped, Lines{"move a8a1"});
    // Still black: a new position with white to move gets a reply.
    s.ask(std::string("setboard ") + START);
    s.pipe.send("e2e4");
    auto reply = s.pipe.expectLine(MOVE_LINE, REPLY_MS);
    EXPECT_TRUE(reply) << reply.describe();
}

TEST(Game, NewAfterAGameMakesTheEngineBlackAgain) {
    Session s;
    EXPECT_EQ(s.exchange({"force", "f2f3", "e7e5", "g2g4", "d8h4"}), Lines{"0-1 {Black mates}"});
    // Told to play the mated side, the engine has no move to announce.
    EXPECT_EQ(s.ask("go"), Lines{"0-1 {Black mates}"});
    s.exchange({"new", "sd 2", "nopost"});
    s.pipe.send("e2e4");
    auto reply = s.pipe.expectLine(MOVE_LINE, REPLY_MS);
    ASSERT_TRUE(reply) << reply.describe();
    EXPECT_EQ(reply.skipped, Lines{});
    EXPECT_EQ(s.stderrSoFar(), Lines{});
}

// The move number of a set-up is a label: the record has the same room
// after "new" and after a position whose number is 1000 or the largest
// read (longer digits saturate at 10^9).
TEST(Game, RecordRunsFullAfterItsLastPly) {
    for (const char* setUp : {"new", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1000",
                              "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 99999999999"}) {
        SCOPED_TRACE(setUp);
        // Knight shuffles keep the game going past every draw rule: in force
        // mode the draws are announced but the moves are still played, until
        // the record is full at ply 959.
        Session s;
        s.exchange({setUp, "force", "sd 2"});
        const char* const shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
        Lines moves;
        for (int ply = 0; ply < 958; ply++) moves.push_back(shuffle[ply % 4]);
        const Lines out = s.exchange(moves);
        ASSERT_EQ(out.size(), 958u - 7u) << "one draw line for every ply from the eighth on";
        EXPECT_EQ(out.front(), "1/2-1/2 {Draw by Repetition}");
        EXPECT_EQ(out[99 - 8], "1/2-1/2 {Draw by Repetition}");
        EXPECT_EQ(out[100 - 8], "1/2-1/2 {Draw by Fifty Move Rule}");
        EXPECT_EQ(out.back(), "1/2-1/2 {Draw by Fifty Move Rule}");
        // Ply 959 is the last one the record takes.
        EXPECT_EQ(s.ask("f3g1"), Lines{"1/2-1/2 {Draw by Fifty Move Rule}"});
        EXPECT_EQ(s.ask("f6g8"), Lines{"Error (game record full): f6g8"});
        EXPECT_EQ(s.ask("Ng8"), Lines{"Error (game record full): Ng8"});
        EXPECT_EQ(s.stderrSoFar(), Lines{});
        // The board is intact: black to move with the knight on f6, counted as
        // a fresh set-up of that position counts it.
        const Lines full = s.ask("perft");
        EXPECT_EQ(full.at(0), "Depth: 1 Nodes: 22");
        // A take-back frees the last ply again.
        EXPECT_EQ(s.ask("undo"), Lines{});
        EXPECT_EQ(s.ask("f3g1"), Lines{"1/2-1/2 {Draw by Fifty Move Rule}"});
        EXPECT_EQ(s.ask("f6g8"), Lines{"Error (game record full): f6g8"});
        EXPECT_EQ(s.ask("setboard rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), Lines{});
        EXPECT_EQ(s.ask("perft"), full);
        // ... and the new game record takes moves again.
        EXPECT_EQ(s.ask("f6g8"), Lines{});
        EXPECT_EQ(s.stderrSoFar(), Lines{});
    }
}

// A late move number plays on in both protocols, the engine's own moves too.
TEST(Game, LateMoveNumbersPlayOn) {
    for (const char* number : {"1000", "1000000000"}) {
        SCOPED_TRACE(number);
        const std::string fen = std::string("4k3/8/8/8/8/8/4P3/4K3 w - - 0 ") + number;
        Session s;
        EXPECT_EQ(s.exchange({"force", "sd 3", "nopost", "setboard " + fen, "e2e4", "e8d7"}), Lines{});
        s.pipe.send("go");
        EXPECT_TRUE(s.pipe.expectLine(MOVE_LINE, REPLY_MS)) << s.pipe.transcript();
        EXPECT_EQ(s.stderrSoFar(), Lines{});

        kelvaris_test::EnginePipe u(kelvaris_test::engineArgv(), s.dir.path());
        u.send("uci");
        u.send("position fen " + fen + " moves e2e4 e8d7");
        u.send("go depth 3");
        EXPECT_TRUE(u.expectLine(std::regex("^bestmove [a-h][1-8][a-h][1-8]"), REPLY_MS)) << u.transcript();
        u.send("quit");
        EXPECT_EQ(u.waitExit(REPLY_MS), 0);
    }
}

}  // namespace
