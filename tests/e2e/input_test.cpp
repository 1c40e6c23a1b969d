// The engine never stops reading its input: lines queued behind a search
// (none dropped, however long or many), "stop" behind queued searches, lines
// written in pieces, quit and the end of input in every state, numbers of
// any size, and a book file that would block.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "e2e/frontend_session.h"
#include "e2e/uci_session.h"

using namespace uci_session;
using kelvaris_test::Session;

namespace {

// Waits for both lines, in either order.
void expectBestmoveAndReady(Uci& e) {
    bool best = false, ready = false;
    while (!(best && ready)) {
        auto l = e.pipe->readLine(REPLY_MS);
        ASSERT_TRUE(l) << "best " << best << " ready " << ready << "\n" << e.pipe->transcript();
        if (std::regex_match(*l, kBestLine)) best = true;
        if (*l == "readyok") ready = true;
    }
}

// The longest line the engine keeps, line end not counted.
constexpr size_t kLongestLine = 65534;

// Reads up to n bestmove lines; what came before each, with the bestmove
// line last. Fails the test when one does not come.
std::vector<Lines> bestmoves(Uci& e, size_t n) {
    std::vector<Lines> out(1);
    while (out.size() <= n) {
        auto l = e.pipe->readLine(REPLY_MS);
        if (!l) {
            ADD_FAILURE() << "bestmove " << out.size() << " of " << n << " did not come\n" << e.pipe->transcript();
            break;
        }
        EXPECT_EQ(l->find("dropped"), std::string::npos) << *l;
        out.back().push_back(*l);
        if (std::regex_match(*l, kBestLine)) out.emplace_back();
    }
    out.pop_back();
    return out;
}

// The move of a bestmove line.
std::string moveOf(const Lines& search) {
    std::smatch m;
    const std::string& l = search.back();
    return std::regex_match(l, m, kBestLine) ? m[1].str() : "";
}

// A move of white's from the start position, or of black's after 1.e4.
bool isWhiteOpening(const std::string& m) { return m.size() >= 4 && (m[1] == '1' || m[1] == '2'); }
bool isBlackReply(const std::string& m) { return m.size() >= 4 && (m[1] == '7' || m[1] == '8'); }

// "position startpos moves" and knights out and back, then e2e4 (black to
// move in the start position after 1.e4), padded to exactly `length`.
std::string longLineToE4(size_t length) {
    std::string l = "position startpos moves";
    while (l.size() + 20 + 5 < length) l += " g1f3 g8f6 f3g1 f6g8";
    l += " e2e4";
    l.append(length - l.size(), ' ');
    return l;
}

}  // namespace

// Four lines of the longest length behind a search fill no queue: the
// position after them and the "go" after that are both carried out, and
// "stop" ends both searches, each with its bestmove, in order.
TEST(Input, NoLineIsDroppedBehindASearch) {
    Uci e;
    const std::string longest = longLineToE4(kLongestLine);
    e.send("position startpos");
    e.send("go depth 40");
    for (int i = 0; i < 4; i++) e.send(longest);
    e.send("go depth 1");
    e.send("stop");
    const std::vector<Lines> searches = bestmoves(e, 2);
    ASSERT_EQ(searches.size(), 2u);
    EXPECT_TRUE(isWhiteOpening(moveOf(searches[0]))) << moveOf(searches[0]);
    EXPECT_TRUE(isBlackReply(moveOf(searches[1]))) << "searched the last position: " << moveOf(searches[1]);
    EXPECT_EQ(e.sync(), Lines{}) << "nothing more";
}

// A hundred lines behind a search: fifty positions, each with a "go". All
// are carried out in order; "stop" ends the search under way and answers
// every "go" queued before it at once.
TEST(Input, AHundredQueuedLinesAreCarriedOutInOrder) {
    Uci e;
    e.send("position startpos");
    e.send("go depth 40");
    for (int i = 0; i < 50; i++) {
        e.send(i % 2 ? "position startpos moves e2e4" : "position startpos");
        e.send("go depth 30");
    }
    e.send("stop");
    const std::vector<Lines> searches = bestmoves(e, 51);
    ASSERT_EQ(searches.size(), 51u);
    for (size_t i = 1; i < searches.size(); i++) {
        const std::string m = moveOf(searches[i]);
        EXPECT_TRUE(i % 2 ? isWhiteOpening(m) : isBlackReply(m)) << "search " << i << ": " << m;
    }
    EXPECT_EQ(e.sync(), Lines{}) << "idle after stop";
}

// "stop" ends a "go infinite" queued behind the search it stops: both moves
// come before the answer to the next line.
TEST(Input, StopEndsTheSearchesQueuedBeforeIt) {
    for (const char* queued : {"go infinite", "go ponder wtime 1000 btime 1000", "go depth 40"}) {
        SCOPED_TRACE(queued);
        Uci e;
        e.send("position startpos");
        e.send("go depth 40");
        e.send("position startpos moves e2e4");
        e.send(queued);
        e.send("stop");
        e.send("isready");
        const std::vector<Lines> searches = bestmoves(e, 2);
        ASSERT_EQ(searches.size(), 2u);
        EXPECT_TRUE(isBlackReply(moveOf(searches[1]))) << moveOf(searches[1]);
        for (const Lines& s : searches)
            for (const auto& l : s) EXPECT_NE(l, "readyok") << "answered before the queued search ended";
        EXPECT_TRUE(e.pipe->expectLine("readyok", REPLY_MS));
        // A "go" after the stop is a search of its own, ended by the next stop.
        e.send("go infinite");
        e.send("stop");
        EXPECT_EQ(bestmoves(e, 1).size(), 1u);
    }
}

// A search that would wait for "stop", queued behind one that ends by
// itself with a new position behind it, finds its turn over: it answers at
// once, and the position and search after it are carried out.
TEST(Input, AQueuedAnalysisWithItsTurnOverAnswersAtOnce) {
    Uci e;
    e.send("position startpos");
    e.send("go movetime 200");
    e.send("go infinite");
    e.send("position startpos moves e2e4");
    e.send("go depth 1");
    const std::vector<Lines> searches = bestmoves(e, 3);
    ASSERT_EQ(searches.size(), 3u);
    EXPECT_TRUE(isWhiteOpening(moveOf(searches[1]))) << moveOf(searches[1]);
    EXPECT_TRUE(isBlackReply(moveOf(searches[2]))) << moveOf(searches[2]);
    EXPECT_EQ(e.sync(), Lines{});
}

// "quit" and the end of input cut short whatever is under way and queued:
// every "go" before them still gets its bestmove, then the process ends.
TEST(Input, QuitCutsShortTheQueuedSearchesAndEachIsAnswered) {
    for (const bool byEnd : {false, true}) {
        SCOPED_TRACE(byEnd ? "end of input" : "quit");
        Uci e;
        e.send("position startpos");
        e.send("go depth 40");
        for (int i = 0; i < 3; i++) {
            e.send(longLineToE4(kLongestLine));
            e.send("go infinite");
        }
        if (byEnd)
            e.pipe->closeStdin();
        else
            e.send("quit");
        const std::vector<Lines> searches = bestmoves(e, 4);
        EXPECT_EQ(searches.size(), 4u);
        EXPECT_EQ(e.pipe->waitExit(REPLY_MS), 0) << e.pipe->transcript();
    }
}

// Long work hears "quit" too: a large table, a long replay, a count.
TEST(Input, QuitEndsLongWork) {
    const struct {
        const char* what;
        Lines lines;
    } states[] = {
        {"a large table", {"setoption name Hash value 4096", "setoption name Clear Hash"}},
        {"a long replay", {longLineToE4(kLongestLine), longLineToE4(kLongestLine)}},
    };
    for (const auto& c : states) {
        SCOPED_TRACE(c.what);
        Uci e;
        for (const auto& l : c.lines) e.send(l);
        e.send("quit");
        EXPECT_EQ(e.pipe->waitExit(REPLY_MS), 0) << e.pipe->transcript();
    }
    Session x;
    x.exchange({"xboard", "new", "sd 12"});
    x.pipe.send("perft");
    x.pipe.send("quit");
    EXPECT_EQ(x.pipe.waitExit(REPLY_MS), 0) << x.pipe.transcript();
}

// A search with no limit that would end it, and a position queued behind it:
// "stop" and "isready" still take effect, and the queued line is done after.
TEST(Input, QueuedLinesNeverMakeTheEngineDeaf) {
    for (const char* go : {"go", "go depth 0", "go depth 40", "go mate 20", "go nodes 100000000000",
                           "go wtime 9223372036854775807 btime 1000"}) {
        SCOPED_TRACE(go);
        Uci e;
        e.send("position startpos");
        e.send(go);
        e.send("position startpos moves e2e4");
        e.send("stop");
        e.send("isready");
        expectBestmoveAndReady(e);
        // The queued position was set up: black is on move.
        const Search s = e.go("", "go depth 1");
        ASSERT_TRUE(s.ok);
        EXPECT_TRUE(e.accepts("position startpos moves e2e4 " + s.best)) << s.best;
        e.send("quit");
        EXPECT_EQ(e.pipe->waitExit(REPLY_MS), 0);
    }
}

// Bytes of a line that has not ended hold up nothing: the search keeps its
// clock and gives its move, and the line is read once its end arrives.
TEST(Input, ALineWrittenInPiecesStopsNothing) {
    Uci e;
    e.send("position startpos");
    e.send("go movetime 100");
    // Once the search has begun, so that the piece arrives during it.
    ASSERT_TRUE(e.pipe->expectLine("info depth 1 ", REPLY_MS));
    ASSERT_TRUE(e.pipe->sendRaw("isre"));
    const Search s = e.awaitBest();
    EXPECT_TRUE(s.ok) << "the move came while the line was incomplete";
    ASSERT_TRUE(e.pipe->sendRaw("ady\n"));
    EXPECT_TRUE(e.pipe->expectLine("readyok", REPLY_MS));
    // The same in xboard mode, which reads one line at a time.
    Session x;
    x.exchange({"xboard", "new", "sd 3", "nopost"});
    ASSERT_TRUE(x.pipe.sendRaw("e2"));
    ASSERT_TRUE(x.pipe.sendRaw("e4\n"));
    EXPECT_TRUE(x.pipe.expectLine(std::regex("^move [a-h][1-8][a-h][1-8]$"), REPLY_MS));
}

// "ponderhit" behind other lines is seen at the same poll as they are.
TEST(Input, PonderhitBehindOtherLinesIsTaken) {
    Uci e;
    e.send("position startpos moves e2e4");
    e.send("go ponder wtime 1000 btime 1000");
    ASSERT_TRUE(e.pipe->sendRaw("isready\nponderhit\n"));
    bool ready = false;
    for (;;) {
        auto l = e.pipe->readLine(REPLY_MS);
        ASSERT_TRUE(l) << e.pipe->transcript();
        if (*l == "readyok") ready = true;
        if (std::regex_match(*l, kBestLine)) break;
    }
    EXPECT_TRUE(ready);
}

// The end of input ends the process, whatever it is doing.
TEST(Input, EndOfInputEndsTheProcessInEveryState) {
    const struct {
        const char* state;
        Lines lines;
    } states[] = {
        {"idle", {"position startpos"}},
        {"searching with no limit", {"position startpos", "go infinite"}},
        {"pondering", {"position startpos moves e2e4", "go ponder wtime 60000 btime 60000"}},
        {"waiting for stop after a finished search", {"position fen 7k/8/6QK/8/8/8/8/8 w - - 0 1", "go infinite"}},
        {"a queued line behind a long search", {"position startpos", "go depth 40", "position startpos"}},
        {"threads searching", {"setoption name Threads value 3", "position startpos", "go infinite"}},
    };
    for (const auto& c : states) {
        SCOPED_TRACE(c.state);
        Uci e;
        e.sync(c.lines);
        e.pipe->closeStdin();
        EXPECT_EQ(e.pipe->waitExit(REPLY_MS), 0) << e.pipe->transcript();
    }
    // xboard mode, thinking on a long clock.
    Session x;
    x.exchange({"xboard", "new", "level 0 60 0", "time 360000", "e2e4"});
    x.pipe.closeStdin();
    EXPECT_EQ(x.pipe.waitExit(REPLY_MS), 0);
}

// Numbers of any size in every numeric field: read saturating, never an
// overflow (the sanitizer build aborts on one), and a move comes.
TEST(Input, NumbersOfAnySizeInEveryField) {
    const char* const extremes[] = {"9223372036854775807", "9223372036854775808", "-9223372036854775808",
                                    "99999999999999999999999", "2147483648", "4294967297", "-1", "0"};
    Uci e;
    for (const char* n : extremes) {
        SCOPED_TRACE(n);
        const std::string v = n;
        for (const std::string& go :
             {"go wtime " + v + " btime " + v, "go wtime 1000 winc " + v + " btime 1000 binc " + v,
              "go movestogo " + v + " wtime 1000 btime 1000", "go movetime " + v, "go depth " + v, "go nodes " + v,
              "go mate " + v}) {
            e.send("position startpos");
            e.send(go);
            e.send("stop");
            EXPECT_TRUE(e.awaitBest().ok) << go;
        }
        e.sync({"setoption name Move Overhead value " + v, "setoption name Hash value " + v,
                "setoption name Threads value " + v});
    }
    e.sync({"setoption name Threads value 1", "setoption name Hash value 16"});
    EXPECT_TRUE(e.go("position startpos", "go depth 3").ok);

    Session x;
    x.exchange({"xboard", "new", "force", "nopost"});
    for (const char* n : extremes) {
        SCOPED_TRACE(n);
        const std::string v = n;
        x.exchange({"level " + v + " " + v + " " + v, "level 0 " + v + ":" + v + " " + v + "." + v, "time " + v,
                    "otim " + v, "st " + v, "sd " + v, "cores 1", "memory 48"});
        x.pipe.send("go");
        // A line that arrives stops a search that is not pondering.
        x.pipe.send("force");
        EXPECT_TRUE(x.pipe.expectLine(std::regex("^move [a-h][1-8][a-h][1-8]"), REPLY_MS)) << x.pipe.transcript();
        x.exchange({"new", "force"});
    }
    EXPECT_EQ(x.stderrSoFar(), Lines{});
}

#if !defined(_WIN32)
// A book file that would block on open (a FIFO with no writer) is no book:
// the engine starts, and "new" reads it again without waiting.
TEST(Input, ABookThatWouldBlockIsNotRead) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir.path() + "/kelbook.pgn").c_str(), 0600), 0);
    EnginePipe p(engineArgv(), dir.path());
    ASSERT_TRUE(p.started()) << p.error();
    p.send("xboard");
    EXPECT_TRUE(p.expectLine("feature ", REPLY_MS)) << p.transcript();
    p.send("new");
    p.send("sd 2");
    p.send("nopost");
    p.send("e2e4");
    EXPECT_TRUE(p.expectLine(std::regex("^move "), REPLY_MS)) << p.transcript();
    p.send("quit");
    EXPECT_EQ(p.waitExit(REPLY_MS), 0);
}
#endif

// A line too long to keep still counts as a line that has come: it stops a
// search that any line stops, and the line behind it is read.
TEST(Input, ALineTooLongStillReachesTheSearch) {
    const std::string longLine(70000, 'z');
    Uci e;
    e.send("position startpos");
    e.send("go infinite");
    ASSERT_TRUE(e.pipe->expectLine("info depth 1 ", REPLY_MS));
    e.send(longLine);
    e.send("stop");
    EXPECT_TRUE(e.awaitBest().ok) << "stop behind the long line was seen";
    // xboard mode: a long line during a 30-second move ends the search at once.
    Session x;
    x.exchange({"xboard", "new", "st 30", "nopost"});
    x.pipe.send("e2e4");
    x.pipe.send(longLine);
    EXPECT_TRUE(x.pipe.expectLine(std::regex("^move "), REPLY_MS)) << "the move came long before the 30 s";
}
