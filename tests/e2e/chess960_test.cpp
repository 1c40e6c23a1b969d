// Chess960 over the real binary's pipes: UCI with UCI_Chess960 (castling as
// the king taking its own rook), xboard with "variant fischerandom" (O-O and
// O-O-O, Shredder-FEN from setboard), and normal chess left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend_session.h"
#include "uci_session.h"

namespace {

using kelvaris_test::perftLines;
using kelvaris_test::Session;
using uci_session::Lines;
using uci_session::Search;
using uci_session::Uci;

// White mates at once by castling: king f1 to g1, rook h1 to f1.
const char* const MATE_BY_CASTLING = "4rkr1/4p1p1/8/8/8/8/8/5K1R w K - 0 1";
// Start position 0 of Chess960, its rights as xboard writes them.
const char* const START_0 = "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1";

bool mentionsIllegal(const Lines& lines) {
    for (const auto& l : lines)
        if (l.find("illegal") != std::string::npos || l.find("FEN") != std::string::npos) return true;
    return false;
}

TEST(Chess960Uci, CastlingIsTheKingTakingItsRookBothWays) {
    Uci e;
    EXPECT_EQ(e.sync({"setoption name UCI_Chess960 value true"}), Lines{"info string option UCI_Chess960 set to true"});
    const Search mate = e.go(std::string("position fen ") + MATE_BY_CASTLING, "go depth 3");
    EXPECT_EQ(mate.best, "f1h1");
    ASSERT_FALSE(mate.info.empty());
    EXPECT_EQ(mate.info.back().score, "mate 1");
    // Read back: the rook stands on f1 and black is mated.
    EXPECT_EQ(e.go(std::string("position fen ") + MATE_BY_CASTLING + " moves f1h1", "go depth 2").best, "0000");

    // From the start of normal chess the castling is e1h1, and the rook is
    // then on f1; e1g1 is no move.
    const std::string opening = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6";
    EXPECT_FALSE(mentionsIllegal(e.sync({opening + " e1h1 f8e7 f1e1"})));
    EXPECT_TRUE(mentionsIllegal(e.sync({opening + " e1g1"})));
    // Shredder-FEN and X-FEN rights; black castles long by taking its a8 rook.
    EXPECT_FALSE(mentionsIllegal(e.sync({std::string("position fen ") + START_0 + " moves g2g3 g7g6"})));
    EXPECT_FALSE(mentionsIllegal(e.sync({"position fen rk6/8/8/8/8/8/8/4K3 b kq - 0 1 moves b8a8 e1e2 d8e8"})));

    // Without the option the same texts are normal chess again.
    EXPECT_EQ(e.sync({"setoption name UCI_Chess960 value false"}), Lines{"info string option UCI_Chess960 set to false"});
    EXPECT_FALSE(mentionsIllegal(e.sync({opening + " e1g1 f8e7 f1e1"})));
    EXPECT_TRUE(mentionsIllegal(e.sync({opening + " e1h1"})));
    EXPECT_NE(e.go(std::string("position fen ") + MATE_BY_CASTLING, "go depth 3").best, "f1h1");
    EXPECT_TRUE(mentionsIllegal(e.sync({std::string("position fen ") + START_0})));
}

// A Chess960 game does not take its moves from the book of normal games,
// not even from the start position of normal chess.
TEST(Chess960Uci, NoBookMoves) {
    Uci e("[White \"Kelvaris\"]\n[Black \"Someone\"]\n1.e4 e5 2.Nf3 Nc6 *\n");
    auto fromBook = [&](const std::string& position) {
        const Search s = e.go(position, "go depth 2");
        return s.info.empty() && s.other == Lines{"info string book move"};
    };
    EXPECT_TRUE(fromBook("position startpos"));
    e.sync({"setoption name UCI_Chess960 value true"});
    EXPECT_FALSE(fromBook("position startpos"));
    e.sync({"setoption name UCI_Chess960 value false"});
    EXPECT_TRUE(fromBook("position startpos"));
}

// xboard sends "new", "variant fischerandom" and the start position with
// setboard; castling comes and goes as O-O and O-O-O.
TEST(Chess960Xboard, VariantFischerandomPlaysCastlingAsOO) {
    Session s;
    s.exchange({"xboard", "protover 2", "new", "variant fischerandom", "force", "sd 3", "nopost"});
    EXPECT_TRUE(s.ask(std::string("setboard ") + MATE_BY_CASTLING).empty());
    s.pipe.send("go");
    auto mate = s.pipe.expectLine(std::string("1-0 {White mates}"), kelvaris_test::REPLY_MS);
    ASSERT_TRUE(mate) << mate.describe();
    EXPECT_EQ(mate.skipped, Lines{"move O-O"});

    // Its moves read back: white castles short with the h1 rook, black long
    // with the a8 rook; the rooks then stand on f1 and d8.
    const std::string rooks = "setboard rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1";
    s.exchange({"new", "variant fischerandom", "force", rooks});
    EXPECT_EQ(s.exchange({"O-O", "O-O-O", "f1f2", "d8d2"}), Lines{});
    // The king taking its rook is read too.
    s.ask(rooks);
    EXPECT_EQ(s.exchange({"b1h1", "b8a8"}), Lines{});
    EXPECT_EQ(s.ask("O-O"), Lines{"Illegal move: O-O"}) << "white's rights went with its king";

    // Depth 4 from start position 0 as another engine counts it.
    s.exchange({"new", "variant fischerandom", "force", std::string("setboard ") + START_0, "sd 4"});
    EXPECT_EQ(s.ask("perft"), perftLines({20, 400, 9006, 201143}));
    EXPECT_EQ(s.ask("variant crazyhouse"), Lines{"Error (unsupported variant): variant crazyhouse"});
}

// The default feature line names no variants, so xboard plays only normal
// chess; "-features full" adds them.
TEST(Chess960Xboard, FeaturesFullAnnouncesTheVariant) {
    Session plain;
    const Lines line = plain.ask("xboard");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].find("variants"), std::string::npos) << line[0];
    // The full set answers "protover", as xboard sends it after "xboard".
    Session full({"-features", "full"});
    const Lines fullLines = full.exchange({"xboard", "protover 2"});
    ASSERT_GE(fullLines.size(), 3u);
    int variants = 0;
    for (const std::string& l : fullLines) variants += l.find(" variants=\"normal,fischerandom\" ") != std::string::npos;
    EXPECT_EQ(variants, 1) << fullLines[1];
    EXPECT_EQ(fullLines.back(), "feature done=1");
}

// "new" is normal chess again, as xboard expects: it sends the variant again
// after "new" for every Chess960 game, and nothing for a normal one.
TEST(Chess960Xboard, NewGoesBackToNormalChess) {
    Session s;
    s.exchange({"xboard", "protover 2", "new", "variant fischerandom", "force"});
    EXPECT_EQ(s.ask(std::string("setboard ") + START_0), Lines{});
    s.exchange({"new", "force"});
    EXPECT_EQ(s.ask(std::string("setboard ") + START_0), Lines{"tellusererror Illegal position"});
    s.exchange({"new", "force"});
    EXPECT_EQ(s.exchange({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"}), Lines{});
    EXPECT_EQ(s.exchange({"O-O", "f8e7", "f1e1"}), Lines{}) << "normal chess castles O-O as e1g1";
}

}  // namespace
