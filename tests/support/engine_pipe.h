// End-to-end test harness: runs a program (normally the kelvaris binary,
// possibly behind an emulator such as qemu-arm or wine) as a child process
// and talks to it over pipes, the way an xboard GUI does.
//
// Every read takes a timeout in milliseconds and never blocks longer.
// Both stdout and stderr are drained whenever the harness waits, so a child
// writing a lot to one stream cannot stall while the test reads the other.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace kelvaris_test {

// Outcome of an expectLine() call. Converts to true when a line matched.
struct ExpectResult {
    bool matched = false;
    bool eof = false;                  // the stream ended before a match
    std::string line;                  // the matching line (if matched)
    std::vector<std::string> skipped;  // lines read before the match / timeout
    std::string what;                  // description of what was expected

    explicit operator bool() const { return matched; }
    // Human readable summary for failure messages.
    std::string describe() const;
};

class EnginePipe {
public:
    // argv[0] is the program to run (searched in PATH when it contains no
    // path separator; a relative path with a separator is resolved against
    // the test's current directory, not against `workdir`), the rest are its
    // arguments. An emulator prefix is simply part of argv.
    // `workdir` empty means: inherit the current directory.
    explicit EnginePipe(const std::vector<std::string>& argv,
                        const std::string& workdir = std::string());
    ~EnginePipe();  // kills a still running child and reaps it

    EnginePipe(const EnginePipe&) = delete;
    EnginePipe& operator=(const EnginePipe&) = delete;

    // True when the child process was created (exec succeeded on POSIX).
    bool started() const { return started_; }
    // Why starting failed (empty when started).
    const std::string& error() const { return error_; }

    // Writes `line` + "\n" to the child's stdin. Returns false when stdin is
    // closed, the child is gone, or the write did not complete in time.
    bool send(const std::string& line);
    // Writes the bytes as they are, no line end added: a line sent in pieces.
    bool sendRaw(const std::string& bytes);

    // Next complete stdout line without "\n" (and without a trailing "\r").
    // A final unterminated line is returned once the stream has ended.
    // Returns false / nullopt on timeout or end of stream.
    bool readLine(int timeout_ms, std::string& out);
    std::optional<std::string> readLine(int timeout_ms);

    // Same for stderr.
    bool readStderrLine(int timeout_ms, std::string& out);
    std::optional<std::string> readStderrLine(int timeout_ms);

    // Reads stdout lines until one matches or `timeout_ms` (total) elapses or
    // the stream ends. Non matching lines are collected in result.skipped.
    ExpectResult expectLine(const std::function<bool(const std::string&)>& pred,
                            int timeout_ms,
                            const std::string& what = "line matching predicate");
    // Matches when std::regex_search finds `re` in the line (anchor with ^ $
    // for a whole-line match).
    ExpectResult expectLine(const std::regex& re, int timeout_ms);
    // Matches when the line starts with `prefix`.
    ExpectResult expectLine(const std::string& prefix, int timeout_ms);

    // Collects every stdout line printed during the next `ms` milliseconds.
    // An unterminated partial line still pending at the end is appended too
    // (but left buffered), so an empty result really means "nothing printed".
    std::vector<std::string> drainFor(int ms);
    std::vector<std::string> drainStderrFor(int ms);

    // True once the child's stdout reached end of file and nothing is buffered.
    bool stdoutEof() const;

    void closeStdin();
    // Waits for the child to exit. Returns its exit code, 128 + signal number
    // when killed by a signal (POSIX), or -1 on timeout / when not started.
    // Once reaped, later calls return the same status immediately.
    int waitExit(int timeout_ms);
    // Forcibly terminates the child (if still running) and reaps it.
    void kill();
    bool running();

    // The last `max_entries` events: "> sent", "< stdout", "! stderr".
    std::string transcript(std::size_t max_entries = 60) const;

private:
    struct Impl;  // platform part, defined in engine_pipe.cpp
    enum class Stream { Out = 0, Err = 1 };

    std::optional<std::string> readFrom(Stream s, int timeout_ms);
    std::optional<std::string> takeLine(Stream s);
    std::vector<std::string> drain(Stream s, int ms);
    void absorb(Stream s, const char* data, std::size_t n);
    void log(char tag, const std::string& text);

    std::unique_ptr<Impl> impl_;
    bool started_ = false;
    std::string error_;
    std::string buf_[2];           // received, not yet returned
    std::string logPartial_[2];    // received, not yet logged
    std::vector<std::string> log_;
};

}  // namespace kelvaris_test
