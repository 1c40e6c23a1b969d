// Learning the book from PGN: which games _readbook keeps, with which colour
// and moves, what it prints, and how the tracker drops games.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "board/validate.h"
#include "book/book.h"
#include "game/notation.h"
#include "game/record.h"
#include "support/engine_setup.h"

namespace {

namespace fs = std::filesystem;

struct Output {
    std::string out, err;
};

fs::path scratch(const char* name) {
    static const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    return fs::temp_directory_path() / ("kelvaris-book-" + std::to_string(stamp) + "-" + name);
}

// The book under test, the board its games are replayed on and the ordering
// memory they age (large: kept out of the stack).
Book& theBook() {
    static Book b;
    return b;
}
Position& replayBoard() {
    static Position p;
    return p;
}
Ordering& replayOrdering() {
    static Ordering o;
    return o;
}

// Learns the book from the named file, catching what it prints.
Output learnFrom(const std::string& path) {
    initEngineTables();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    _readbook(theBook(), replayBoard(), replayOrdering(), path.c_str());
    Output o;
    o.out = testing::internal::GetCapturedStdout();
    o.err = testing::internal::GetCapturedStderr();
    return o;
}

Output learn(const std::string& pgn) {
    const fs::path p = scratch("book.pgn");
    std::ofstream(p, std::ios::binary) << pgn;
    Output o = learnFrom(p.string());
    fs::remove(p);
    return o;
}

struct Game {
    int colour;
    std::string moves;  // coordinates, one space between
    bool operator==(const Game& o) const { return colour == o.colour && moves == o.moves; }
};

void PrintTo(const Game& g, std::ostream* os) { *os << (g.colour ? "black: " : "white: ") << g.moves; }

// The games a book state offers, in slot order, with their stored moves.
// Also checks that the counts agree with the flags.
std::vector<Game> offered(const BookState& s) {
    const Book& b = theBook();
    std::vector<Game> games;
    int counted[2] = {0, 0};
    for (int g = 0; g < BOOK_GAMES; g++) {
        if (s.bkflag[g] == BOOK_UNUSED) continue;
        EXPECT_TRUE(s.bkflag[g] == WHITE || s.bkflag[g] == BLACK) << "game " << g << " flag " << s.bkflag[g];
        if (s.bkflag[g] != WHITE && s.bkflag[g] != BLACK) continue;
        counted[s.bkflag[g]]++;
        std::string moves;
        for (int i = 0; i < BOOK_PLIES && bookSlot(b, g, i); i++) moves += (i ? " " : "") + moveText(bookSlot(b, g, i));
        games.push_back({s.bkflag[g], moves});
    }
    EXPECT_EQ(s.bkcount[0], counted[0]);
    EXPECT_EQ(s.bkcount[1], counted[1]);
    return games;
}
std::vector<Game> offered() { return offered(theBook().fresh); }

const std::string kWhite = "[White \"Kelvaris\"]\n";
const std::string kBlack = "[Black \"Kelvaris\"]\n";
const char* const kItalian = "e2e4 e7e5 g1f3 b8c6 f1b5";

// The engine's move text of n plies from one game, cut from a long one.
std::string plies(const char* moves, int n) {
    std::string s = moves;
    size_t at = 0;
    for (int i = 0; i < n && at != std::string::npos; i++) at = s.find(' ', at + 1);
    return at == std::string::npos ? s : s.substr(0, at);
}

// A game whose third move stands across the reader's 4096-byte reads.
std::string acrossTheReadBuffer() {
    std::string s = kWhite + "\n1. e4 e5 2. ";
    const size_t pad = 4095 - s.size() - 2;
    s += "{" + std::string(pad, 'c') + "}";
    return s + "Nf3 Nc6 *\n";  // "N" is byte 4095, "f3" the next read
}

struct PgnCase {
    const char* name;
    std::string pgn;
    std::vector<Game> games;
    std::string err;
};

const std::vector<PgnCase> kPgnCases = {
    {"moves and numbers broken across lines", kWhite + "\n1.\ne4\ne5 2\n.\nNf3 Nc6 3.\n\nBb5 *\n",
     {{WHITE, kItalian}}, ""},
    {"xboard comments", kWhite + "\n1. e4 {+0.13/9 0.5} e5 {-0.20/8\n0.1} 2. Nf3 {+0.14/8} Nc6\n{+0.10/6} 3. Bb5\n"
                                 "{Xboard adjudication: Checkmate} 1-0\n",
     {{WHITE, kItalian}}, ""},
    {"lichess clock comments",
     kWhite + "\n1. e4 { [%clk 0:03:00] } 1... e5 { [%clk 0:03:00] } 2. Nf3 { [%clk 0:02:59]\n[%eval 0.2] } "
              "2... Nc6 { [%clk 0:02:58] } 3. Bb5 1-0\n",
     {{WHITE, kItalian}}, ""},
    {"rest-of-line comments and escape lines",
     kWhite + "% 1. d4 escaped\n\n1. e4 ; a6 { is no move\ne5 2. Nf3\n%2... a6\nNc6 3. Bb5 *\n", {{WHITE, kItalian}},
     ""},
    {"old Mac line ends", "[White \"Kelvaris\"]\r\r1. e4 ; a6\re5 2. Nf3\r%2... a6\rNc6 3. Bb5 *\r",
     {{WHITE, kItalian}}, ""},
    {"numbers before black's moves", kWhite + "\n1. e4 1... e5 2. Nf3 2. ... Nc6 3.Bb5 3...a6 *\n",
     {{WHITE, std::string(kItalian) + " a7a6"}}, ""},
    {"NAGs and move suffixes", kWhite + "\n1. e4! $1 e5?! $6 2. Nf3!? $14 Nc6!! 3. Bb5?? $4 *\n",
     {{WHITE, kItalian}}, ""},
    {"nested variations",
     kWhite + "\n1. e4 (1. d4 d5 (1... Nf6 2. c4 (2. Nf3)) 2. c4) e5 (1... c5 {a ( in a comment} 2. Nf3)\n"
              "2. Nf3 ((2. f4) (2. Bc4 Bc5 1-0 *)) Nc6 ; ( rest of line\n3. Bb5 *\n",
     {{WHITE, kItalian}}, ""},
    {"checks, captures and mate", kBlack + "\n1. e4 d5 2. exd5+ Qxd5 3. Nc3 Qe5+ 4. Be2 Bg4 5. d4 Bxe2 6. Ngxe2 *\n"
                                           "[White \"Kelvaris\"]\n1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0\n",
     {{BLACK, "e2e4 d7d5 e4d5 d8d5 b1c3 d5e5 f1e2 c8g4 d2d4 g4e2 g1e2"},
      {WHITE, "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7"}},
     ""},
    // Learning replays the games but judges nothing: no result line.
    {"a game that repeats", kWhite + "\n1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. e4 1/2-1/2\n",
     {{WHITE, "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 e2e4"}}, ""},
    {"tag values with spaces and escaped quotes",
     "[Event \"say \\\"]\\\" [Black \\\"Kelvaris\\\"]\"] [White \"Kelvaris 5.3.2 QZ\"]\n[Black\t\"Other \\\\\"]\n\n"
     "1. e4 e5 *\n\n[White \"\\\"Kelvaris\\\"\"][Black \"Kelvaris 5.3.2 QZ\"]\n1. d4 d5 *\n",
     {{WHITE, "e2e4 e7e5"}, {BLACK, "d2d4 d7d5"}}, ""},
    {"the name in lower case is someone else", "[White \"kelvaris\"]\n\n1. e4 e5 *\n", {}, ""},
    // Each marker ends its game: the untagged game after it is another one.
    {"ends at 1-0", kWhite + "\n1. e4 e5 1-0\n1. d4 d5 *\n", {{WHITE, "e2e4 e7e5"}}, ""},
    {"ends at 0-1", kWhite + "\n1. e4 e5 0-1\n1. d4 d5 *\n", {{WHITE, "e2e4 e7e5"}}, ""},
    {"ends at 1/2-1/2", kWhite + "\n1. e4 e5 1/2-1/2\n1. d4 d5 *\n", {{WHITE, "e2e4 e7e5"}}, ""},
    {"ends at *", kWhite + "\n1. e4 e5 *\n1. d4 d5 *\n", {{WHITE, "e2e4 e7e5"}}, ""},
    {"no blank lines between games", kWhite + "1. e4 e5 *\n" + kBlack + "1. d4 d5\n" + kWhite + "1. c4 c5 *",
     {{WHITE, "e2e4 e7e5"}, {BLACK, "d2d4 d7d5"}, {WHITE, "c2c4 c7c5"}}, ""},
    // A game without moves, with or without a marker, lends its tags to no other.
    {"a game with no moves", kWhite + "\n*\n\n[White \"a\"]\n[Black \"b\"]\n\n1. e4 e5 *\n", {}, ""},
    {"a tag section with no move text", kWhite + "[Black \"b\"]\n\n[White \"a\"]\n[Black \"b\"]\n\n1. e4 e5 *\n",
     {}, ""},
    {"a trailing tag section", kBlack + "\n1. e4 e5 2. Nf3 Nc6 *\n\n[White \"y\"]\n[Black \"Kelvaris 5.3.2\"]\n",
     {{BLACK, "e2e4 e7e5 g1f3 b8c6"}}, ""},
    {"a game from a set-up position",
     kWhite + "[SetUp \"1\"]\n[FEN \"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2\"]\n\n2. Nf3 Nc6 *\n",
     {}, ""},
    {"an illegal move ends its game", kBlack + "\n1. e4 e5 2. Ke3 Nc6 *\n\n" + kBlack + "\n1. d4 d5 *\n",
     {{BLACK, "d2d4 d7d5"}}, "Illegal move: Ke3\n"},
    {"texts that are no moves end their games quietly",
     kWhite + "\n1. e4 -- *\n" + kWhite + "\n1. e4 e5 2. " + std::string(100, 'x') + " *\n" + kWhite +
         "\n1. e4 0-0 *\n" + kWhite + "\n1. d4 *\n",
     {{WHITE, "d2d4"}}, ""},
    {"a move cut across the read buffer", acrossTheReadBuffer(), {{WHITE, plies(kItalian, 4)}}, ""},
    {"a long line", kWhite + "\n1. e4 {" + std::string(20000, '(') + "} e5 " + std::string(5000, ' ') + "*\n",
     {{WHITE, "e2e4 e7e5"}}, ""},
    {"an open variation ends with its game", kWhite + "\n1. e4 (1. d4 d5\n\n" + kBlack + "\n1. c4 c5 *\n",
     {{WHITE, "e2e4"}, {BLACK, "c2c4 c7c5"}}, ""},
};

TEST(BookLearn, PgnAsToolsWriteIt) {
    for (const PgnCase& c : kPgnCases) {
        SCOPED_TRACE(c.name);
        const Output o = learn(c.pgn);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(offered(), c.games);
        EXPECT_EQ(theBook().fresh.book, c.games.empty() ? 0 : 1);
        EXPECT_EQ(positionProblem(replayBoard()), nullptr) << "the games are replayed on a valid board";
    }
}

TEST(BookLearn, FilesThatHoldNoPgnLeaveNoBook) {
    const fs::path dir = scratch("dir");
    fs::create_directories(dir);
    const fs::path empty = scratch("empty.pgn");
    std::ofstream(empty, std::ios::binary).flush();
    // Random bytes: PGN-looking fragments may follow the first NUL.
    const fs::path binary = scratch("binary.pgn");
    {
        std::mt19937 rng(11);
        std::string bytes = "\x7f" "ELF\2\1\1";
        bytes += '\0';
        while (bytes.size() < 65536) bytes += static_cast<char>(rng() & 0xff);
        bytes += "\n" + kWhite + "\n1. e4 e5 *\n";
        std::ofstream(binary, std::ios::binary) << bytes;
    }
    const fs::path unreadable = scratch("unreadable.pgn");
    std::ofstream(unreadable, std::ios::binary) << kWhite << "\n1. e4 e5 *\n";
    fs::permissions(unreadable, fs::perms::none);
#ifdef _WIN32
    const bool readsAll = true;  // no such permission
#else
    const bool readsAll = geteuid() == 0;
#endif
    const fs::path paths[] = {dir, empty, binary, unreadable, scratch("missing.pgn")};
    for (const fs::path& p : paths) {
        SCOPED_TRACE(p.string());
        learn(kWhite + "1. e4 *\n");  // a book to be replaced
        ASSERT_EQ(theBook().fresh.book, 1);
        const Output o = learnFrom(p.string());
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "");
        if (p == unreadable && readsAll) continue;  // root reads it all the same
        EXPECT_EQ(offered(), std::vector<Game>{});
        EXPECT_EQ(theBook().fresh.book, 0);
    }
    fs::permissions(unreadable, fs::perms::owner_read | fs::perms::owner_write);
    for (const fs::path& p : paths) fs::remove(p);
}

TEST(BookLearn, TableHoldsTheFirst1024GamesWithMoves) {
    std::string pgn;
    for (int g = 0; g < 1030; g++) {
        // Games without moves take no slot.
        pgn += kBlack + "\n*\n\n";
        pgn += (g % 2 ? kBlack : kWhite) + "\n1. " + (g == 1023 ? "d4" : "e4") + " *\n\n";
    }
    learn(pgn);
    const std::vector<Game> games = offered();
    ASSERT_EQ(games.size(), 1024u);
    EXPECT_EQ(games[1023], (Game{BLACK, "d2d4"}));
    EXPECT_EQ(theBook().fresh.bkcount[0], 512);
    EXPECT_EQ(theBook().fresh.bkcount[1], 512);
}

// Plays coordinate moves as a game does, with the tracker running.
void play(BookState& s, std::initializer_list<const char*> moves) {
    for (const char* text : moves) {
        char buf[16];
        std::snprintf(buf, sizeof(buf), "%s", text);
        const int m = parseMove(pos, buf, pos.onmove, 0);
        ASSERT_GT(m, 0) << text;
        playMove(pos, static_cast<Move>(m));
        bookTrack(s, theBook(), static_cast<Move>(m), plyIndex(pos) - 1);
    }
}

TEST(BookTrack, DropsGamesThatDifferOrHaveNoNextMove) {
    learn(kWhite + "\n1. e4 e5 *\n" + kWhite + "\n1. e4 e5 2. Nf3 Nc6 *\n" + kWhite + "\n1. e4 c5 2. Nf3 *\n" +
          kBlack + "\n1. e4 e5 2. Nf3 Nc6 3. Bb5 *\n");
    ASSERT_EQ(offered().size(), 4u);
    setPosition(sfen);
    BookState s = theBook().fresh;
    play(s, {"e2e4", "e7e5"});
    // The first game has no third move, the third went 1...c5.
    EXPECT_EQ(offered(s), (std::vector<Game>{{WHITE, plies(kItalian, 4)}, {BLACK, kItalian}}));
    EXPECT_EQ(offered().size(), 4u) << "the book as learnt keeps every game";
    ASSERT_EQ(bookProbe(s, theBook(), pos, WHITE), parseCoordinate(pos, "g1f3", WHITE));
    play(s, {"g1f3", "b8c6"});
    EXPECT_EQ(offered(s), (std::vector<Game>{{BLACK, kItalian}}));
    // The probe finds no game of its colour and turns the book off.
    EXPECT_EQ(s.book, 1);
    EXPECT_EQ(bookProbe(s, theBook(), pos, WHITE), 0u);
    EXPECT_EQ(s.book, 0);
}

TEST(BookProbe, AStoredMoveThatIsNotLegalHereTurnsTheBookOff) {
    learn(kWhite + "\n1. e4 e5 2. Nf3 *\n");
    // Ply 2 with the g1 knight already on f3: the game's third ply, g1f3,
    // cannot be played here.
    setPosition("rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 2");
    startRecordAt(pos, 2);
    BookState s = theBook().fresh;
    ASSERT_EQ(s.bkcount[WHITE], 1);
    ASSERT_EQ(moveText(bookSlot(theBook(), 0, plyIndex(pos))), "g1f3");
    EXPECT_EQ(bookProbe(s, theBook(), pos, WHITE), 0u);
    EXPECT_EQ(s.book, 0);
}

}  // namespace
