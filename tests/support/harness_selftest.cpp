// Tests of the end-to-end harness itself, driving ordinary system programs
// (sh/cat/sleep on POSIX, cmd/ping on Windows).
#include "engine_pipe.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#ifndef _WIN32
#include <climits>
#include <unistd.h>
#endif

using kelvaris_test::EnginePipe;

namespace {

// The steady clock is not moved by changes to the system time. The cast drops the fraction, so
// 299.9 ms counts as 299.
long long elapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
        .count();
}

#ifdef _WIN32
// With /v:on, !x! is expanded when its echo runs, after set /p has read the input. %x% would be
// replaced while the whole line is parsed, before any input.
std::vector<std::string> shell(const std::string& script) { return {"cmd", "/v:on", "/c", script}; }
// No space stands before the first redirection because echo would print it as part of the line,
// and the test compares with exactly "err".
const char* const kStderrAndExit3 = "echo err>&2& exit 3";
const char* const kLinesThenPartial =
    "echo one& echo two& echo three& <nul set /p x=partial& ping -n 6 127.0.0.1 >nul";
// Echoes two stdin lines back, then exits 0.
const std::vector<std::string> kEchoTwo = shell("set /p x=& echo !x!& set /p y=& echo !y!");
// Exits 0 once its stdin reaches end of file.
const std::vector<std::string> kExitOnEof = shell("set /p x=& exit 0");
const std::vector<std::string> kSilent = {"ping", "-n", "30", "127.0.0.1"};
const int kKilledStatus = 1;  // TerminateProcess exit code
#else
std::vector<std::string> shell(const std::string& script) { return {"/bin/sh", "-c", script}; }
const char* const kStderrAndExit3 = "echo err 1>&2; exit 3";
// printf ends without a newline, and the sleep holds stdout open, so "partial" stays an unfinished
// line instead of becoming the final line at end of stream.
const char* const kLinesThenPartial = "echo one; echo two; echo three; printf partial; sleep 5";
const std::vector<std::string> kEchoTwo = {"/bin/cat"};
const std::vector<std::string> kExitOnEof = {"/bin/cat"};
const std::vector<std::string> kSilent = {"/bin/sleep", "30"};
// waitExit reports a death by signal as 128 plus its number, here 137.
const int kKilledStatus = 128 + 9;  // SIGKILL
#endif

}  // namespace

// The timed-out read sits between two round trips, so the second one shows that a timeout leaves
// both the child and the pipes usable.
TEST(EnginePipe, EchoRoundTripAndReadTimeout) {
    EnginePipe p(kEchoTwo);
    ASSERT_TRUE(p.started()) << p.error();
    ASSERT_TRUE(p.send("hello"));
    EXPECT_EQ(p.readLine(5000).value_or("<none>"), "hello");
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(p.readLine(300).has_value());
    // The bound is 10 ms below the timeout, which leaves room for timer granularity and rounding.
    EXPECT_GE(elapsedMs(start), 290);
    EXPECT_LT(elapsedMs(start), 3000);
    EXPECT_TRUE(p.running());
    ASSERT_TRUE(p.send("world"));
    std::string line;
    ASSERT_TRUE(p.readLine(5000, line));
    EXPECT_EQ(line, "world");
    EXPECT_NE(p.transcript().find("> hello\n< hello\n"), std::string::npos) << p.transcript();
}

TEST(EnginePipe, StderrLineAndExitStatus) {
    EnginePipe p(shell(kStderrAndExit3));
    ASSERT_TRUE(p.started()) << p.error();
    EXPECT_EQ(p.readStderrLine(5000).value_or("<none>"), "err");
    // readLine gives nullopt for a timeout as well as for end of stream; the stdoutEof check that
    // follows tells the two apart.
    EXPECT_FALSE(p.readLine(5000).has_value());  // stdout ends without output
    EXPECT_TRUE(p.stdoutEof());
    EXPECT_EQ(p.waitExit(5000), 3);
    EXPECT_FALSE(p.running());
}

// The steps build on each other: each expectLine consumes lines up to its match, so "three" is the
// next line for the second call and nothing is skipped.
TEST(EnginePipe, RegexPrefixAndDrainSeePartialLine) {
    EnginePipe p(shell(kLinesThenPartial));
    ASSERT_TRUE(p.started()) << p.error();
    auto r = p.expectLine(std::regex("^tw"), 5000);
    ASSERT_TRUE(r) << r.describe();
    EXPECT_EQ(r.line, "two");
    EXPECT_EQ(r.skipped, std::vector<std::string>{"one"});
    auto r2 = p.expectLine(std::string("thr"), 5000);
    ASSERT_TRUE(r2) << r2.describe();
    EXPECT_TRUE(r2.skipped.empty());
    EXPECT_EQ(p.drainFor(500), std::vector<std::string>{"partial"}) << p.transcript();
    // drainFor reported "partial" but left it buffered. With no newline and the stream still open
    // it is not a line yet, so this call has to time out with eof false.
    auto none = p.expectLine(std::string("never"), 200);
    EXPECT_FALSE(none);
    EXPECT_FALSE(none.eof);
}

TEST(EnginePipe, SilentChildTimesOutAndIsKilled) {
    EnginePipe p(kSilent);
    ASSERT_TRUE(p.started()) << p.error();
    auto start = std::chrono::steady_clock::now();
    // The predicate accepts any line, so a false result means that no complete line arrived at
    // all.
    auto r = p.expectLine([](const std::string&) { return true; }, 400);
    EXPECT_FALSE(r) << r.describe();
    EXPECT_GE(elapsedMs(start), 390);
    EXPECT_LT(elapsedMs(start), 3000);
    EXPECT_TRUE(p.drainFor(200).empty());
    EXPECT_TRUE(p.drainStderrFor(0).empty());
    EXPECT_EQ(p.waitExit(100), -1);
    start = std::chrono::steady_clock::now();
    p.kill();
    EXPECT_FALSE(p.running());
    // kill has already reaped the child, so the stored status comes back even with a zero timeout.
    EXPECT_EQ(p.waitExit(0), kKilledStatus);
    EXPECT_LT(elapsedMs(start), 3000);
}

TEST(EnginePipe, ClosingStdinEndsChildWithStatusZero) {
    EnginePipe p(kExitOnEof);
    ASSERT_TRUE(p.started()) << p.error();
    // A timeout here neither reaps nor disturbs the child, so the later waitExit can still collect
    // its real status.
    EXPECT_EQ(p.waitExit(200), -1);  // still waiting for input
    p.closeStdin();
    EXPECT_FALSE(p.send("after close"));
    EXPECT_EQ(p.waitExit(5000), 0);
    EXPECT_FALSE(p.readLine(1000).has_value());
    EXPECT_TRUE(p.stdoutEof());
}

TEST(EnginePipe, WritingToDeadChildFailsWithoutKillingTest) {
    EnginePipe p(shell("exit 0"));
    ASSERT_TRUE(p.started()) << p.error();
    // The wait has to come first: while the shell is alive, a short write could land in the pipe
    // buffer and succeed.
    EXPECT_EQ(p.waitExit(5000), 0);
    EXPECT_FALSE(p.send("anyone there?"));  // EPIPE, not SIGPIPE
}

// A failed start must leave an object whose calls still return: reads give nullopt and waitExit
// gives -1.
TEST(EnginePipe, MissingProgramIsReported) {
    EnginePipe p({"kelvaris-no-such-program-xyz"});
    EXPECT_FALSE(p.started());
    EXPECT_FALSE(p.error().empty());
    EXPECT_FALSE(p.readLine(100).has_value());
    EXPECT_EQ(p.waitExit(100), -1);
}

#ifdef _WIN32

TEST(EnginePipe, RunsInGivenDirectory) {
    const char* root = std::getenv("SystemRoot");
    std::string dir = root ? root : "C:\\Windows";
    EnginePipe p({"cmd", "/c", "cd"}, dir);
    ASSERT_TRUE(p.started()) << p.error();
    auto lower = [](std::string v) {
        // tolower is undefined for negative values, so each char passes through unsigned char
        // first.
        for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return v;
    };
    EXPECT_EQ(lower(p.readLine(5000).value_or("<none>")), lower(dir));
}

#else

TEST(EnginePipe, CatKeepsOrderAndStripsCarriageReturn) {
    EnginePipe p({"/bin/cat"});
    ASSERT_TRUE(p.started()) << p.error();
    ASSERT_TRUE(p.send("crlf\r"));
    ASSERT_TRUE(p.send("last"));
    // cat ends only at end of input, so without this call the wait below would time out.
    p.closeStdin();
    EXPECT_EQ(p.waitExit(5000), 0);
    EXPECT_EQ(p.readLine(1000).value_or("<none>"), "crlf");
    EXPECT_EQ(p.readLine(1000).value_or("<none>"), "last");  // still readable after exit
}

TEST(EnginePipe, StderrFloodDoesNotStallStdoutReader) {
    // The 300000 bytes are more than a pipe usually holds. If stderr were not drained during the
    // wait for stdout, tr would block and the shell would never reach "echo done".
    EnginePipe p(shell("head -c 300000 /dev/zero | tr '\\0' x 1>&2; echo done"));
    ASSERT_TRUE(p.started()) << p.error();
    auto r = p.expectLine(std::string("done"), 10000);
    EXPECT_TRUE(r) << r.describe();
    EXPECT_EQ(p.waitExit(5000), 0);
}

TEST(EnginePipe, RunsInGivenDirectory) {
    // mkdtemp writes the generated name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/kelvaris-pipe-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    char real[PATH_MAX];
    // pwd -P prints the path with symbolic links resolved, and /tmp is itself a link on some
    // systems, so the expected path is resolved too.
    ASSERT_NE(realpath(tmpl, real), nullptr);
    {
        EnginePipe p({"/bin/sh", "-c", "pwd -P"}, tmpl);
        ASSERT_TRUE(p.started()) << p.error();
        EXPECT_EQ(p.readLine(5000).value_or("<none>"), real);
        EXPECT_EQ(p.waitExit(5000), 0);
    }
    // The program exists, so only the change of directory can fail; it must be reported as a
    // failed start and not as a child that exits early.
    EnginePipe bad({"/bin/sh", "-c", "true"}, std::string(tmpl) + "/missing");
    EXPECT_FALSE(bad.started());
    EXPECT_NE(bad.error().find("chdir"), std::string::npos) << bad.error();
    rmdir(tmpl);
}

#endif  // _WIN32
