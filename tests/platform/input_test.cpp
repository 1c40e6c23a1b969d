// Lines as the input layer hands them out: a Windows GUI's CR LF ends a line
// like LF does, any number of lines may wait at once and none is lost, and
// lines looked at and left come in their turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/input.h"

using namespace kelvaris;

namespace {

std::string fed;
size_t at;
int readFed(char* buf, int size, bool) {
    if (at == fed.size()) return -1;
    const size_t n = std::min(fed.size() - at, static_cast<size_t>(size));
    std::memcpy(buf, fed.data() + at, n);
    at += n;
    return static_cast<int>(n);
}

}  // namespace

TEST(Input, LinesEndAtLfOrCrLf) {
    fed = "isready\r\nposition startpos\n\r\nuci\r\nlast\r";
    at = 0;
    setInputSource(readFed);
    static char buf[INPUT_LINE_SIZE];
    std::vector<std::string> lines;
    while (readLine(buf, true) == LINE_OK) lines.push_back(buf);
    setInputSource(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"isready", "position startpos", "", "uci", "last"}));
}

// Megabytes of lines at once, the longest kept line among them and one too
// long: each comes in order, the long one refused once.
TEST(Input, EveryLineWaitingIsKept) {
    std::vector<std::string> sent;
    fed.clear();
    for (int i = 0; i < 5000; i++) {
        sent.push_back(std::to_string(i) + std::string(1000, 'x'));
        if (i == 2500) sent.push_back(std::string(INPUT_LINE_LIMIT, 'k'));
        if (i == 4000) sent.push_back("<too long>");
    }
    for (const auto& l : sent) fed += (l == "<too long>" ? std::string(INPUT_LINE_LIMIT + 2, 'z') : l) + "\n";
    at = 0;
    setInputSource(readFed);
    static char buf[INPUT_LINE_SIZE];
    std::vector<std::string> got;
    for (LineStatus r; (r = readLine(buf, true)) != LINE_EOF;) got.push_back(r == LINE_TOO_LONG ? "<too long>" : buf);
    setInputSource(nullptr);
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent);
}

// A look ahead takes out the lines it acts on; the others come from readLine
// in their order, before the lines not looked at yet. "quit" among them is
// heard at once, however many wait before it.
TEST(Input, LinesLookedAtAndLeftComeInTheirTurn) {
    fed = "position startpos\nisready\ngo depth 1\nstop\nquit\nlast\n";
    at = 0;
    setInputSource(readFed);
    static char buf[INPUT_LINE_SIZE];
    std::vector<std::string> taken;
    for (int i = 0; i < 4; i++) {
        ASSERT_EQ(examineLine(buf, false), LINE_OK);
        const std::string l = buf;
        if (l == "isready" || l == "stop") {
            takeExamined();
            taken.push_back(l);
        }
    }
    EXPECT_EQ(taken, (std::vector<std::string>{"isready", "stop"}));
    EXPECT_TRUE(inputEnding()) << "quit waits behind the lines left";
    std::vector<std::string> read;
    while (readLine(buf, true) == LINE_OK) read.push_back(buf);
    setInputSource(nullptr);
    EXPECT_EQ(read, (std::vector<std::string>{"position startpos", "go depth 1", "quit", "last"}));
}
