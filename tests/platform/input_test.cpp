// Lines as the input layer hands them out: a Windows GUI's CR LF ends a line
// like LF does, and the queue of lines held for later takes in any number of
// lines over time, as long as few wait at once.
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

TEST(Input, TheQueueReusesTheRoomOfTheLinesTaken) {
    static LineQueue q;
    static char buf[INPUT_LINE_SIZE + 1];
    const std::string line(1000, 'x');
    ASSERT_TRUE(pushLine(q, "first"));
    // Always one line waits, so the queue never runs empty; in all many
    // times its size passes through it.
    for (size_t i = 0; i < 20 * LineQueue::SIZE / line.size(); i++) {
        const std::string numbered = std::to_string(i) + line;
        ASSERT_TRUE(pushLine(q, numbered.c_str())) << "line " << i;
        ASSERT_TRUE(popLine(q, buf));
        ASSERT_EQ(buf, i == 0 ? std::string("first") : std::to_string(i - 1) + line);
    }
    // What does not fit at once is refused.
    static LineQueue full;
    const std::string big(INPUT_LINE_SIZE - 1, 'y');
    int taken = 0;
    while (pushLine(full, big.c_str())) taken++;
    EXPECT_EQ(taken, static_cast<int>(LineQueue::SIZE / INPUT_LINE_SIZE));
}
