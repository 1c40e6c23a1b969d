// Threads and the table size over real pipes: the UCI options and the
// xboard commands and command line, with helper threads searching.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "e2e/frontend_session.h"
#include "e2e/uci_session.h"

using namespace uci_session;
using kelvaris_test::Session;

namespace {

// The memory of the machine the engine runs on, 0 when unknown (as the
// engine measures it: a bigger request than this is refused).
uint64_t physicalMemory() {
#if defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0) return static_cast<uint64_t>(pages) * static_cast<uint64_t>(size);
#endif
    return UINT64_MAX;  // unknown: no strict expectation
}

}  // namespace

TEST(Threads, UciSearchesWithHelpersAndEveryCommandReachesThem) {
    Uci e;
    EXPECT_EQ(e.sync({"setoption name Threads value 4", "setoption name Hash value 16"}),
              (Lines{"info string option Threads set to 4", "info string option Hash set to 16"}));
    // A fixed depth: the main thread's iterations, the helpers' nodes in the counts.
    Search s = e.go("position startpos moves e2e4", "go depth 6");
    ASSERT_TRUE(s.ok);
    ASSERT_FALSE(s.info.empty());
    EXPECT_EQ(s.info.back().depth, 6);
    EXPECT_GE(s.total, s.info.back().nodes);
    EXPECT_TRUE(e.accepts("position startpos moves e2e4 " + s.best)) << s.best;
    // "stop" during an endless search, "isready" answered meanwhile.
    e.send("position fen " + std::string(kKiwipete));
    e.send("go infinite");
    e.sync();  // answered during the search
    e.send("stop");
    s = e.awaitBest();
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(e.accepts("position fen " + std::string(kKiwipete) + " moves " + s.best));
    // A ponder search, hit, then stopped by its clock.
    e.send("position startpos moves d2d4");
    e.send("go ponder wtime 2000 btime 2000");
    e.sync();
    e.send("ponderhit");
    s = e.awaitBest();
    EXPECT_TRUE(s.ok) << e.pipe->transcript();
    // Fewer threads, then one again: the same commands still work.
    EXPECT_EQ(e.sync({"setoption name Threads value 2", "setoption name Clear Hash"}),
              (Lines{"info string option Threads set to 2", "info string option Clear Hash done"}));
    EXPECT_TRUE(e.go("position startpos", "go nodes 20000").ok);
    EXPECT_EQ(e.sync({"setoption name Threads value 1"}), Lines{"info string option Threads set to 1"});
    EXPECT_TRUE(e.go("position startpos", "go depth 4").ok);
    e.send("quit");
    EXPECT_EQ(e.pipe->waitExit(REPLY_MS), 0);
}

// The counts of an iteration line are those of every thread at that time:
// the helpers publish theirs as they go, not only when they stop.
TEST(Threads, IterationLinesCountTheHelpersAsTheySearch) {
    Uci e;
    e.sync({"setoption name Threads value 3"});
    const Search s = e.go(std::string("position fen ") + kKiwipete, "go depth 8");
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.info.back().depth, 8);
    // The last iteration ends the search: by then the main thread has done
    // about a third of the work.
    EXPECT_GT(s.info.back().nodes, s.total * 2 / 3) << "iteration line " << s.info.back().nodes << ", in all "
                                                    << s.total;
}

TEST(Threads, QuitDuringAHelpedSearchEndsTheProcess) {
    Uci e;
    e.sync({"setoption name Threads value 3"});
    e.send("position startpos");
    e.send("go infinite");
    e.sync();
    e.send("quit");
    EXPECT_EQ(e.pipe->waitExit(REPLY_MS), 0);
}

TEST(Threads, HashSizesTheMachineCannotGiveAreRefused) {
    Uci e;
    // A size beyond the option's range counts as its top: 64 GB in a 64-bit
    // build, more than most machines have; a 32-bit build stops at 1 GB,
    // which may well be had.
    const Lines refused = e.sync({"setoption name Hash value 1000000000000"});
    ASSERT_EQ(refused.size(), 1u);
    if (sizeof(void*) == 8 && physicalMemory() < (uint64_t{64} << 30)) {
        EXPECT_EQ(refused[0], "info string Hash 65536 MB cannot be had; the tables keep their 48 MB");
    } else {
        EXPECT_TRUE(std::regex_match(refused[0], std::regex("info string (Hash [0-9]+ MB cannot be had; the tables "
                                                            "keep their 48 MB|option Hash set to [0-9]+)")))
            << refused[0];
    }
    EXPECT_EQ(e.sync({"setoption name Hash value many"}), Lines{"info string option Hash wants a number"});
    EXPECT_TRUE(e.go("position startpos", "go depth 5").ok) << "the old tables still serve";
}

TEST(Threads, XboardTakesThreadsAndHashFromItsCommandLineAndCommands) {
    Session s({"-threads", "2", "-hash", "8"});
    const Lines setup = s.exchange({"xboard", "new", "sd 5", "cores 3", "memory 20", "nopost"});
    EXPECT_EQ(setup.size(), 1u) << "only the feature line";
    s.pipe.send("e2e4");
    auto move = s.pipe.expectLine(std::regex("^move [a-h][1-8][a-h][1-8]$"), REPLY_MS);
    EXPECT_TRUE(move) << move.describe() << s.pipe.transcript();
    EXPECT_EQ(s.exchange({"cores 1", "memory 48", "force"}), Lines{});
    EXPECT_EQ(s.stderrSoFar(), Lines{});
}
