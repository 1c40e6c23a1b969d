// The lines a UCI search hears while it runs (at its polls) and while it
// waits for its release: which end it, which it leaves in the input for
// their turn, and what a ponder hit does to the search's clock. The input
// comes from memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/input.h"
#include "support/input_looks.h"
#include "uci/go.h"
#include "uci/input.h"
#include "uci/session.h"
#include "xboard/game_state.h"

using namespace kelvaris_test;

namespace {

// The bytes the engine is handed, all at once; then nothing more, and the
// end of input for a reader that waits (so a wait that should not happen
// shows as the end of input instead of a hang).
struct Feed {
    std::string text;
    size_t at = 0;
};
Feed& feed() {
    static Feed f;
    return f;
}
int readFeed(char* buf, int size, bool wait) {
    Feed& f = feed();
    if (f.at == f.text.size()) return wait ? -1 : 0;
    const size_t n = std::min(f.text.size() - f.at, static_cast<size_t>(size));
    std::memcpy(buf, f.text.data() + f.at, n);
    f.at += n;
    return static_cast<int>(n);
}
struct FedInput {
    explicit FedInput(const std::string& text) {
        feed() = Feed{text, 0};
        setInputSource(readFeed);
    }
    ~FedInput() { setInputSource(nullptr); }
};

// A clock that started long ago: a hit that restarts it moves it to now.
constexpr uint64_t OLD_START = 1;

std::unique_ptr<UciSession> newSession(int ponderSearch, int analysing) {
    auto u = std::make_unique<UciSession>(testGame(), testBook(), testSettings());
    u->ponderSearch = ponderSearch;
    u->analysing = analysing;
    u->lastInfo = getTime();
    return u;
}

// The limits of a search as "go" leaves them: only "stop" (or a hit) ends a
// ponder or analysis search.
SearchLimits limitsOf(const UciSession& u) {
    SearchLimits l;
    l.nostop = u.ponderSearch || u.analysing;
    l.starttime = OLD_START;
    return l;
}

// The lines left in the input for the loop, in order (taking them out).
std::vector<std::string> left() {
    std::vector<std::string> lines;
    static char buf[INPUT_LINE_SIZE];
    while (readLine(buf, false) == LINE_OK) lines.push_back(buf);
    return lines;
}

// What was printed, without the progress line a poll prints once a second.
std::string withoutProgress(const std::string& out) {
    std::istringstream in(out);
    std::string kept;
    for (std::string l; std::getline(in, l);)
        if (l.rfind("info depth ", 0) != 0) kept += l + "\n";
    return kept;
}

struct SearchState {
    int ponderSearch, analysing;
};
constexpr SearchState PONDER{1, 0};           // "go ponder wtime ..."
constexpr SearchState ANALYSIS{0, 1};         // "go infinite"
constexpr SearchState PONDER_ANALYSIS{1, 1};  // "go ponder infinite"
constexpr SearchState TIMED{0, 0};            // a search that ends by itself

struct PollCase {
    const char* what;
    SearchState state;
    const char* line;
    // After the poll:
    int ends;           // what inputCheck returns
    int stopped;
    bool ending;        // quit or the end of input is on its way
    std::vector<std::string> left;
    int waitingGos;     // of them, go lines
    bool nostop;        // the clock is not consulted: only "stop" (or a hit) ends the search
    bool clockRestarted;
    int ponderSearch;
    const char* printed;
};

const PollCase kPolls[] = {
    {"a hit turns the ponder search into a timed one", PONDER, "ponderhit", 0, 0, 0, {}, 0, false, true, 0, ""},
    {"a hit on an infinite ponder search leaves it waiting for stop", PONDER_ANALYSIS, "ponderhit", 0, 0, 0, {}, 0,
     true, true, 0, ""},
    {"a hit out of a ponder search does nothing", ANALYSIS, "ponderhit", 0, 0, 0, {}, 0, true, false, 0, ""},
    {"a hit during a timed search does nothing", TIMED, "ponderhit", 0, 0, 0, {}, 0, false, false, 0, ""},
    {"position ends a ponder search", PONDER, "position startpos moves e2e4", 1, 1, 0,
     {"position startpos moves e2e4"}, 0, true, false, 1, ""},
    {"go ends a ponder search", PONDER, "go depth 1", 1, 1, 0, {"go depth 1"}, 1, true, false, 1, ""},
    {"ucinewgame ends a ponder search", PONDER, "ucinewgame", 1, 1, 0, {"ucinewgame"}, 0, true, false, 1, ""},
    {"position ends an analysis", ANALYSIS, "position startpos", 1, 1, 0, {"position startpos"}, 0, true, false, 0,
     ""},
    {"go ends an analysis", ANALYSIS, "go movetime 10", 1, 1, 0, {"go movetime 10"}, 1, true, false, 0, ""},
    {"position waits for a timed search", TIMED, "position startpos", 0, 0, 0, {"position startpos"}, 0, false, false,
     0, ""},
    {"go waits for a timed search", TIMED, "go depth 1", 0, 0, 0, {"go depth 1"}, 1, false, false, 0, ""},
    {"setoption waits even for an analysis", ANALYSIS, "setoption name MultiPV value 2", 0, 0, 0,
     {"setoption name MultiPV value 2"}, 0, true, false, 0, ""},
    {"setoption waits for a ponder search", PONDER, "setoption name Ponder value true", 0, 0, 0,
     {"setoption name Ponder value true"}, 0, true, false, 1, ""},
    {"stop ends a ponder search", PONDER, "stop", 1, 1, 0, {}, 0, true, false, 1, ""},
    {"stop ends a timed search", TIMED, "stop", 1, 1, 0, {}, 0, false, false, 0, ""},
    {"quit ends any search and waits for the loop", ANALYSIS, "quit", 1, 0, 1, {"quit"}, 0, true, false, 0, ""},
    {"isready is answered at once", PONDER, "isready", 0, 0, 0, {}, 0, true, false, 1, "readyok\n"},
    {"unknown words before the command are passed over", ANALYSIS, "xyzzy position", 1, 1, 0, {"xyzzy position"}, 0,
     true, false, 0, ""},
    {"debug changes nothing", PONDER, "debug on", 0, 0, 0, {}, 0, true, false, 1, ""},
};

class UciLines : public ::testing::Test {
protected:
    void SetUp() override { freshGame(); }
};

TEST_F(UciLines, EachLineAtAPollDoesWhatItMust) {
    for (const PollCase& c : kPolls) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.line);
        auto u = newSession(c.state.ponderSearch, c.state.analysing);
        SearchLimits l = limitsOf(*u);
        FedInput in(std::string(c.line) + "\n");
        const uint64_t before = getTime();
        testing::internal::CaptureStdout();
        const int r = u->inputCheck(l);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, c.ends);
        EXPECT_EQ(u->stopped, c.stopped);
        EXPECT_EQ(inputEnding(), c.ending);
        EXPECT_EQ(u->waitingGos, c.waitingGos);
        EXPECT_EQ(u->stoppedGos, 0);
        EXPECT_EQ(left(), c.left);
        EXPECT_EQ(l.nostop, c.nostop);
        if (c.clockRestarted) {
            EXPECT_GE(l.starttime, before) << "the engine's clock starts at the hit";
        } else {
            EXPECT_EQ(l.starttime, OLD_START);
        }
        EXPECT_EQ(u->ponderSearch, c.ponderSearch);
        EXPECT_EQ(withoutProgress(out), c.printed);
    }
}

// Lines that arrived together are all looked at in one poll, in order. After
// the hit the search is the engine's own, timed one: the lines behind it wait
// for its end. A line that ends the search leaves the ones behind it unread.
// A "stop" ends the "go" lines before it too.
TEST_F(UciLines, APollTakesTheWaitingLinesInOrder) {
    {
        auto u = newSession(1, 0);
        SearchLimits l = limitsOf(*u);
        FedInput in("isready\nsetoption name Hash value 1\nponderhit\nposition startpos\ngo depth 1\n");
        testing::internal::CaptureStdout();
        const uint64_t before = getTime();
        EXPECT_EQ(u->inputCheck(l), 0);
        EXPECT_EQ(withoutProgress(testing::internal::GetCapturedStdout()), "readyok\n");
        EXPECT_FALSE(l.nostop);
        EXPECT_GE(l.starttime, before);
        EXPECT_EQ(left(), (std::vector<std::string>{"setoption name Hash value 1", "position startpos", "go depth 1"}));
        EXPECT_EQ(u->stopped, 0);
        EXPECT_EQ(u->waitingGos, 1);
    }
    {
        auto u = newSession(0, 0);
        SearchLimits l = limitsOf(*u);
        FedInput in("go depth 1\nposition startpos\ngo infinite\nstop\ngo depth 2\n");
        EXPECT_EQ(u->inputCheck(l), 1);
        EXPECT_EQ(u->waitingGos, 2);
        EXPECT_EQ(u->stoppedGos, 2) << "both came before the stop";
        EXPECT_EQ(u->turnEnds, 3);
        EXPECT_EQ(left(), (std::vector<std::string>{"go depth 1", "position startpos", "go infinite", "go depth 2"}));
    }
    auto u = newSession(1, 0);
    SearchLimits l = limitsOf(*u);
    FedInput in("isready\nposition startpos\nstop\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(u->inputCheck(l), 1);
    EXPECT_EQ(withoutProgress(testing::internal::GetCapturedStdout()), "readyok\n");
    EXPECT_EQ(left(), (std::vector<std::string>{"position startpos", "stop"}))
        << "the line after the end is left unread for the loop";
}

// A ponder or analysis search that has ended by itself waits for its
// release; the lines that release it, and those that do not.
struct ReleaseCase {
    const char* what;
    SearchState state;
    std::string input;
    int stopped;
    bool ending;
    int ponderSearch;
    std::vector<std::string> left;
    const char* printed;
};

const ReleaseCase kReleases[] = {
    {"a hit releases a ponder search", PONDER, "ponderhit\n", 0, 0, 0, {}, ""},
    {"position releases a ponder search", PONDER, "position startpos\n", 1, 0, 1, {"position startpos"}, ""},
    {"go releases a ponder search", PONDER, "go depth 2\n", 1, 0, 1, {"go depth 2"}, ""},
    {"ucinewgame releases an analysis", ANALYSIS, "ucinewgame\n", 1, 0, 0, {"ucinewgame"}, ""},
    {"go releases an analysis", ANALYSIS, "go infinite\n", 1, 0, 0, {"go infinite"}, ""},
    {"stop releases an analysis", ANALYSIS, "stop\n", 1, 0, 0, {}, ""},
    {"isready and setoption do not release it", ANALYSIS, "isready\nsetoption name MultiPV value 3\nstop\n", 1, 0,
     0, {"setoption name MultiPV value 3"}, "readyok\n"},
    {"a hit does not release an analysis", PONDER_ANALYSIS, "ponderhit\nposition startpos\n", 1, 0, 0,
     {"position startpos"}, ""},
    {"the end of input releases it", PONDER, "", 0, 1, 1, {}, ""},
};

TEST_F(UciLines, AFinishedSearchWaitsForItsRelease) {
    for (const ReleaseCase& c : kReleases) {
        SCOPED_TRACE(c.what);
        auto u = newSession(c.state.ponderSearch, c.state.analysing);
        SearchLimits l = limitsOf(*u);
        FedInput in(c.input);
        testing::internal::CaptureStdout();
        waitForRelease(*u, l);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(u->stopped, c.stopped);
        EXPECT_EQ(inputEnding(), c.ending) << "waited past the line for more input";
        EXPECT_EQ(u->ponderSearch, c.ponderSearch);
        EXPECT_EQ(feed().at, feed().text.size()) << "every line was read";
        EXPECT_EQ(left(), c.left);
    }
}

// A search looks at its input at least every LOOK_EVERY_NODES nodes, and acts
// on a line at the look it arrives at: "stop" ends the search before another
// poll. (A look held back by the clock, to every 50 ms, would leave tens of
// thousands of nodes between two, or between a line and its effect.)
TEST_F(UciLines, ASearchLooksAtItsInputEveryThousandNodes) {
    auto u = newSession(0, 0);
    constexpr uint64_t STOP_AT = 300;
    CountedLooks in("stop\n", STOP_AT);
    static char args[] = "infinite";
    testing::internal::CaptureStdout();
    go(*u, args);
    const std::string out = testing::internal::GetCapturedStdout();
    const InputLooks& l = inputLooks();
    ASSERT_GE(l.looks, STOP_AT) << out;
    EXPECT_LE(l.widestGap, LOOK_EVERY_NODES);
    const NodeCounts c = searchCounts();
    EXPECT_GE(c.nodes + c.qnodes, l.nodesAtLine);
    EXPECT_LT(c.nodes + c.qnodes, l.nodesAtLine + LOOK_EVERY_NODES) << "stop was acted on at the look it came at";
    EXPECT_EQ(u->stopped, 1);
    EXPECT_EQ(l.waits, 0u) << "a stopped search waits for nothing";
    EXPECT_NE(out.find("bestmove "), std::string::npos) << out;
}

}  // namespace
