// UCI as GUIs know it from other engines: win/draw/loss chances on the info
// lines, "go perft", the book file and the debug log.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/uci_session.h"

using namespace uci_session;

namespace {

struct Chances {
    int win, draw, loss;
};
Chances chancesOf(const Info& i) {
    std::istringstream in(i.wdl);
    Chances c{-1, -1, -1};
    in >> c.win >> c.draw >> c.loss;
    return c;
}

// The last line of the deepest iteration.
const Info& deepest(const Search& s) { return s.info.back(); }

TEST(UciWdl, ChancesFollowTheScoreWhenAskedFor) {
    Uci e;
    Search plain = e.go("position startpos", "go depth 3");
    ASSERT_TRUE(plain.ok);
    for (const Info& i : plain.info) EXPECT_TRUE(i.wdl.empty()) << "off by default";

    EXPECT_EQ(e.sync({"setoption name UCI_ShowWDL value true"}), Lines{"info string option UCI_ShowWDL set to true"});
    // A queen up, white to move and black to move; a mate in one.
    const Search up = e.go("position fen 4k3/8/8/8/8/8/3Q4/4K3 w - - 0 40", "go depth 4");
    const Search down = e.go("position fen 4k3/8/8/8/8/8/3Q4/4K3 b - - 0 40", "go depth 4");
    const Search mate = e.go("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go depth 3");
    const Search even = e.go("position startpos", "go depth 4");
    for (const Search* s : {&up, &down, &mate, &even}) {
        ASSERT_TRUE(s->ok);
        ASSERT_FALSE(s->info.empty());
        for (const Info& i : s->info) {
            const Chances c = chancesOf(i);
            ASSERT_FALSE(i.wdl.empty()) << "every line has them";
            EXPECT_EQ(c.win + c.draw + c.loss, 1000) << i.wdl;
            EXPECT_GE(c.draw, 0) << i.wdl;
        }
    }
    EXPECT_GT(chancesOf(deepest(up)).win, 900) << deepest(up).score;
    EXPECT_GT(chancesOf(deepest(down)).loss, 900) << deepest(down).score;
    EXPECT_EQ(deepest(mate).score, "mate 1");
    EXPECT_EQ(deepest(mate).wdl, "1000 0 0");
    const Chances start = chancesOf(deepest(even));
    EXPECT_LT(start.win, 500);
    EXPECT_LT(start.loss, 500);
}

TEST(UciPerft, EachRootMoveThenTheTotal) {
    Uci e;
    e.send("position startpos moves e2e4");
    e.send("go perft 3");
    Lines lines;
    for (;;) {
        auto l = e.pipe->readLine(REPLY_MS);
        ASSERT_TRUE(l) << e.pipe->transcript();
        lines.push_back(*l);
        if (l->rfind("Nodes searched: ", 0) == 0) break;
    }
    EXPECT_EQ(e.pipe->readLine(REPLY_MS).value_or("<none>"), "") << "an empty line after the total";
    ASSERT_EQ(lines.size(), 22u) << "20 replies, an empty line, the total";
    const std::regex move("^([a-h][1-8][a-h][1-8]): ([0-9]+)$");
    unsigned long long sum = 0;
    for (size_t i = 0; i < 20; i++) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, move)) << lines[i];
        sum += std::stoull(m[2]);
        // As stockfish counts them.
        if (m[1] == "e7e5") {
            EXPECT_EQ(m[2], "835");
        } else if (m[1] == "g8f6") {
            EXPECT_EQ(m[2], "654");
        }
    }
    EXPECT_EQ(lines[20], "");
    EXPECT_EQ(sum, 13160u);
    EXPECT_EQ(lines[21], "Nodes searched: 13160");
    // The position is as it was: a search from it still plays black.
    const Search s = e.go("position startpos moves e2e4", "go depth 2");
    EXPECT_TRUE(s.ok);
    EXPECT_TRUE(std::regex_match(s.best, std::regex("^[a-h][78][a-h][56]$"))) << s.best;
    // No moves: nothing but the total; no depth: a refusal.
    EXPECT_EQ(e.sync({"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1 moves a1a8", "go perft 2"}),
              (Lines{"", "Nodes searched: 0", ""}));
    EXPECT_EQ(e.sync({"go perft", "go perft 0", "go perft x"}),
              (Lines{"info string go perft wants a depth from 1 to 63", "info string go perft wants a depth from 1 to 63",
                     "info string go perft wants a depth from 1 to 63"}));
}

// A search in a window around the last value that fails low and is stopped
// before it has searched again knows only that the value is at most the one
// it failed at: its line (the last one, which stands) is an upper bound.
// The classic search searches every iteration in the full window.
TEST(UciBounds, AFailLowStoppedIsAnUpperBound) {
    int upper = 0, lower = 0;
    for (const char* search : {"extended", "classic"}) {
        Uci e;
        e.sync({std::string("setoption name Search value ") + search});
        int found = 0;
        // Until the first one; the classic search gets a few tries of its own.
        const int last = std::string(search) == "extended" ? 700000 : 100000;
        for (int nodes = 20000; nodes < last && !found; nodes += 7919) {
            e.sync({"ucinewgame", "setoption name Clear Hash"});
            const Search s = e.go(std::string("position fen ") + kKiwipete, "go nodes " + std::to_string(nodes));
            ASSERT_TRUE(s.ok);
            for (size_t i = 0; i < s.info.size(); i++) {
                const Info& line = s.info[i];
                lower += line.lowerBound;
                if (!line.upperBound) continue;
                found++;
                ASSERT_EQ(std::string(search), "extended") << "the full window never fails low";
                ASSERT_GT(i, 0u);
                const Info& before = s.info[i - 1];
                EXPECT_EQ(before.depth + 1, line.depth);
                EXPECT_EQ(line.pv, before.pv) << "the last line stands";
                EXPECT_LT(std::stoi(line.score.substr(3)), std::stoi(before.score.substr(3))) << "it failed low";
                EXPECT_EQ(s.best, line.pv.front());
            }
        }
        upper += found;
    }
    EXPECT_GT(upper, 0) << "no fail low was stopped in the node counts tried";
    EXPECT_GT(lower, 0) << "no iteration was cut short in the node counts tried";
}

// BookFile names the PGN the book is learnt from; an empty name goes back
// to kelbook.pgn in the working directory.
TEST(UciBookFile, TheBookIsLearntFromTheFileNamed) {
    Uci e;
    e.dir.write("mine.pgn", "[White \"Kelvaris\"]\n[Black \"Someone\"]\n\n1.a3 e5 *\n");
    e.dir.write("kelbook.pgn", "[White \"Kelvaris\"]\n[Black \"Someone\"]\n\n1.h3 e5 *\n");
    EXPECT_EQ(e.sync({"setoption name BookFile value " + e.dir.path() + "/mine.pgn"}),
              Lines{"info string option BookFile set to " + e.dir.path() + "/mine.pgn"});
    Search s = e.go("position startpos", "go depth 3");
    EXPECT_EQ(s.best, "a2a3");
    EXPECT_EQ(s.other, Lines{"info string book move"});
    EXPECT_EQ(e.sync({"setoption name BookFile value <empty>"}), Lines{"info string option BookFile set to kelbook.pgn"});
    s = e.go("position startpos", "go depth 3");
    EXPECT_EQ(s.best, "h2h3");
}

// The log has every line in and out in the order they passed, each after
// its mark; a file that cannot be written is refused.
TEST(UciDebugLog, EveryLineInAndOut) {
    Uci e;
    const std::string log = e.dir.path() + "/uci.log";
    EXPECT_EQ(e.sync({"setoption name Debug Log File value " + log}),
              Lines{"info string option Debug Log File set to " + log});
    EXPECT_EQ(e.sync({"setoption name Debug Log File value no/such/folder/x.log"}),
              Lines{"info string Debug Log File no/such/folder/x.log cannot be written; the log goes on where it was"});
    const Search s = e.go("position startpos", "go depth 2");
    ASSERT_TRUE(s.ok);
    e.send("quit");
    EXPECT_EQ(e.pipe->waitExit(REPLY_MS), 0);
    std::ifstream in(log);
    Lines lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "<< info string option Debug Log File set to " + log);
    EXPECT_EQ(lines[1], ">> isready");
    EXPECT_EQ(lines[2], "<< readyok");
    EXPECT_EQ(lines[3], ">> setoption name Debug Log File value no/such/folder/x.log");
    EXPECT_EQ(lines[4], "<< info string Debug Log File no/such/folder/x.log cannot be written; the log goes on where it was");
    EXPECT_EQ(lines[5], ">> isready");
    EXPECT_EQ(lines[6], "<< readyok");
    EXPECT_EQ(lines[7], ">> position startpos");
    EXPECT_EQ(lines[8], ">> go depth 2");
    EXPECT_EQ(lines[lines.size() - 2].rfind("<< bestmove ", 0), 0u) << lines[lines.size() - 2];
    EXPECT_EQ(lines.back(), ">> quit");
    for (const auto& l : lines) EXPECT_TRUE(l.rfind(">> ", 0) == 0 || l.rfind("<< ", 0) == 0) << l;
}

}  // namespace
