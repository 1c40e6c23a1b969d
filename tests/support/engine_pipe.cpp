/*
 * Runs a child process with its stdin, stdout and stderr on pipes, so that a test can exchange
 * lines with it under deadlines. One of two Impl variants, for Windows or POSIX, owns the process
 * and our pipe ends; its pump() passes the bytes of both output streams to absorb(), which fills a
 * buffer per stream for the readers and the log behind transcript(). The line readers,
 * expectLine() and the drains all go through readFrom(), which takes buffered lines first and
 * pumps only when there is none. No thread reads in the background: output moves only while some
 * call pumps, which is why waiting for exit pumps as well.
 */
#include "engine_pipe.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <mutex>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kelvaris_test {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSendTimeoutMs = 10000;
constexpr std::size_t kReadChunk = 4096;
// Bounds what one stream may deliver in one pump, so that a child printing without pause can
// neither starve the other stream nor keep pump() from returning to its caller's deadline check.
// The limit is tested before each read, so the last chunk may go past it.
constexpr std::size_t kMaxReadPerPump = 1 << 16;
constexpr std::size_t kMaxLogEntries = 4000;

// A negative wait counts as zero, which gives a deadline that has already come.
Clock::time_point deadlineAfter(int ms) {
    return Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
}

// The cast cuts off fractions: 2.7 ms left becomes 2 and is returned as 3, while less than a whole
// millisecond left returns 0 and counts as expired.
int msUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    // Round up so that a short remaining wait does not turn into a busy loop.
    return static_cast<int>(left) + 1;
}

// Lines are cut at '\n', so a child that writes "\r\n" leaves one '\r' at the end. Only that one
// goes; others are part of the text.
void stripCr(std::string& s) {
    if (!s.empty() && s.back() == '\r') s.pop_back();
}

}  // namespace

// ---------------------------------------------------------------------------
// Platform part. Each variant provides:
//   bool start(argv, workdir, err)   create the child
//   void pump(timeout_ms)            read what is available from stdout and
//                                    stderr (waiting at most timeout_ms for
//                                    something to arrive) into the owner
//   bool eof(stream)                 stream closed (all data already pumped)
//   bool write(data, timeout_ms)
//   void closeStdin()
//   int  waitExit(timeout_ms), void kill(), bool running()
// ---------------------------------------------------------------------------

#ifdef _WIN32

namespace {

// Each conversion takes two calls, one for the length and one for the text. The source length is
// passed explicitly, so the result counts no terminator. Empty input returns early because
// MultiByteToWideChar treats a zero length as an error.
std::wstring widen(const std::string& s) {
    if (s.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    if (n <= 0) {  // not UTF-8: fall back to the ANSI code page
        n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
        std::wstring w(static_cast<std::size_t>(std::max(n, 0)), L'\0');
        if (n > 0) MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
        return w;
    }
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
    return w;
}

// Quotes one argument so that CommandLineToArgvW / the C runtime of the
// child parse it back unchanged.
std::string quoteArg(const std::string& a) {
    // An empty argument needs quotes or it would vanish from the command line. Backslashes alone
    // need none, so a path without spaces passes through as it is.
    if (!a.empty() && a.find_first_of(" \t\n\v\"") == std::string::npos) return a;
    std::string r = "\"";
    for (std::size_t i = 0;; ++i) {
        std::size_t backslashes = 0;
        while (i < a.size() && a[i] == '\\') {
            ++i;
            ++backslashes;
        }
        if (i == a.size()) {
            r.append(backslashes * 2, '\\');  // they precede the closing quote
            break;
        }
        if (a[i] == '"') {
            // Doubling keeps the backslashes themselves and the extra one escapes the quote: one
            // backslash before a quote becomes three.
            r.append(backslashes * 2 + 1, '\\');
            r += '"';
        } else {
            r.append(backslashes, '\\');
            r += a[i];
        }
    }
    r += '"';
    return r;
}

constexpr int kSpawnAttempts = 5;

// Lists the codes that another attempt with the same arguments would not cure. Any other code is
// retried, which costs at most 100 + 200 + 300 + 400 ms of sleep before the fifth and last
// attempt.
bool spawnErrorMayPass(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_INVALID_PARAMETER:
        return false;
    default:
        return true;
    }
}

std::string lastErrorText(DWORD code) {
    char* msg = nullptr;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<LPSTR>(&msg), 0, nullptr);
    std::string text = (n && msg) ? std::string(msg, n) : std::string("error");
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text, and LocalFree is its
    // matching release. System messages end in a line break, which is trimmed below so that the
    // code can follow on the same line.
    if (msg) LocalFree(msg);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text + " (" + std::to_string(code) + ")";
}

// Resets the caller's variable too, so closing twice does no harm. The null also carries meaning:
// eof() and write() read it as "this end is closed".
void closeHandle(HANDLE& h) {
    if (h) {
        CloseHandle(h);
        h = nullptr;
    }
}

// Serialises process creation so that the inheritable child ends of one
// EnginePipe never leak into a child started concurrently by another.
std::mutex& spawnMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

// Windows variant. It owns the process handle and our three pipe ends. Closing the process handle
// does not end the process, so ~EnginePipe calls kill() before this object goes.
struct EnginePipe::Impl {
    explicit Impl(EnginePipe& o) : owner(o) {}
    ~Impl() {
        closeHandle(in);
        closeHandle(h[0]);
        closeHandle(h[1]);
        closeHandle(process);
    }

    EnginePipe& owner;
    HANDLE process = nullptr;
    HANDLE in = nullptr;
    // The index is the integer value of Stream, 0 for Out and 1 for Err. An entry turns null once
    // its stream has ended.
    HANDLE h[2] = {nullptr, nullptr};  // stdout, stderr (read ends)
    // Set once the exit status has been collected; from then on status is final and the process is
    // not waited for again.
    bool reaped = false;
    int status = -1;

    bool start(const std::vector<std::string>& argv, const std::string& workdir, std::string& err) {
        std::lock_guard<std::mutex> lock(spawnMutex());
        SECURITY_ATTRIBUTES sa;
        sa.nLength = sizeof(sa);
        sa.lpSecurityDescriptor = nullptr;
        sa.bInheritHandle = TRUE;

        // All start as null so that fail() can close whichever of them exist at the point of
        // failure.
        HANDLE inR = nullptr, inW = nullptr, outR = nullptr, outW = nullptr, errR = nullptr, errW = nullptr;
        auto fail = [&](const std::string& what) {
            // The error code is read before the handles are closed, since those calls may
            // overwrite it.
            err = what + ": " + lastErrorText(GetLastError());
            closeHandle(inR);
            closeHandle(inW);
            closeHandle(outR);
            closeHandle(outW);
            closeHandle(errR);
            closeHandle(errW);
            return false;
        };
        const DWORD pipeSize = 1 << 16;
        if (!CreatePipe(&inR, &inW, &sa, pipeSize)) return fail("CreatePipe");
        if (!CreatePipe(&outR, &outW, &sa, pipeSize)) return fail("CreatePipe");
        if (!CreatePipe(&errR, &errW, &sa, pipeSize)) return fail("CreatePipe");
        // Our own ends must not be inherited, or the child would keep its own
        // stdin open (no EOF after closeStdin) and we would never see EOF.
        if (!SetHandleInformation(inW, HANDLE_FLAG_INHERIT, 0) ||
            !SetHandleInformation(outR, HANDLE_FLAG_INHERIT, 0) ||
            !SetHandleInformation(errR, HANDLE_FLAG_INHERIT, 0))
            return fail("SetHandleInformation");

        std::string cmdline;
        for (std::size_t i = 0; i < argv.size(); ++i) {
            if (i) cmdline += ' ';
            cmdline += quoteArg(argv[i]);
        }
        std::wstring wcmd = widen(cmdline);
        std::wstring wdir = widen(workdir);

        STARTUPINFOW si;
        ZeroMemory(&si, sizeof(si));
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = inR;
        si.hStdOutput = outW;
        si.hStdError = errW;
        PROCESS_INFORMATION pi;
        ZeroMemory(&pi, sizeof(pi));

        // Under wine with many test processes starting at once, CreateProcess
        // has failed with ERROR_INTERNAL_ERROR for one start in a suite.
        // Such failures are tried again a few times; a missing program or
        // folder is reported at once.
        BOOL ok = FALSE;
        for (int attempt = 1;; ++attempt) {
            // CreateProcessW may modify the command line in place, so it gets the writable buffer
            // of wcmd and not a constant string. The TRUE lets the child inherit the three pipe
            // ends named in si.
            ok = CreateProcessW(nullptr, &wcmd[0], nullptr, nullptr, TRUE, 0, nullptr,
                                workdir.empty() ? nullptr : wdir.c_str(), &si, &pi);
            // Read straight after the call, before the message and the sleep below can change it.
            const DWORD code = GetLastError();
            if (ok || attempt == kSpawnAttempts || !spawnErrorMayPass(code)) break;
            std::fprintf(stderr, "engine pipe: CreateProcess failed (%lu), trying again\n",
                         static_cast<unsigned long>(code));
            Sleep(static_cast<DWORD>(100 * attempt));
        }
        if (!ok) return fail("CreateProcess \"" + cmdline + "\"");
        // The child has its copies now; drop ours so EOF is seen on exit.
        closeHandle(inR);
        closeHandle(outW);
        closeHandle(errW);
        CloseHandle(pi.hThread);
        process = pi.hProcess;
        in = inW;
        h[0] = outR;
        h[1] = errR;
        return true;
    }

    bool eof(int s) const { return h[s] == nullptr; }

    // Anonymous pipes offer no wait with a timeout, so both streams are polled with 1 ms sleeps in
    // between. One round is made even with a zero timeout.
    void pump(int timeout_ms) {
        const auto deadline = deadlineAfter(timeout_ms);
        char buf[kReadChunk];
        for (;;) {
            bool progress = false;
            bool open = false;
            for (int s = 0; s < 2; ++s) {
                std::size_t total = 0;
                while (h[s] && total < kMaxReadPerPump) {
                    open = true;
                    DWORD avail = 0;
                    if (!PeekNamedPipe(h[s], nullptr, 0, nullptr, &avail, nullptr)) {
                        closeHandle(h[s]);  // broken pipe: writer gone, all read
                        progress = true;
                        break;
                    }
                    if (avail == 0) break;
                    DWORD got = 0;
                    // Asking for no more than PeekNamedPipe reported keeps ReadFile from blocking.
                    DWORD want = std::min<DWORD>(avail, static_cast<DWORD>(sizeof(buf)));
                    if (!ReadFile(h[s], buf, want, &got, nullptr) || got == 0) {
                        closeHandle(h[s]);
                        progress = true;
                        break;
                    }
                    owner.absorb(s == 0 ? Stream::Out : Stream::Err, buf, got);
                    total += got;
                    progress = true;
                }
            }
            // A stream that closes counts as progress too, so that the caller gets to check eof()
            // at once.
            if (progress || !open || Clock::now() >= deadline) return;
            Sleep(1);
        }
    }

    bool write(const std::string& data, int /*timeout_ms*/) {
        // Anonymous pipes cannot be written without blocking; the 64 KiB pipe
        // buffer makes that a non-issue for command lines.
        if (!in) return false;
        std::size_t off = 0;
        while (off < data.size()) {
            DWORD done = 0;
            // WriteFile may take only part of the data, hence the loop. After a failure stdin is
            // closed, and later writes return false without trying.
            if (!WriteFile(in, data.data() + off, static_cast<DWORD>(data.size() - off), &done, nullptr)) {
                closeStdin();
                return false;
            }
            off += done;
        }
        return true;
    }

    void closeStdin() { closeHandle(in); }

    void reap() {
        DWORD code = 0;
        status = GetExitCodeProcess(process, &code) ? static_cast<int>(code) : -1;
        reaped = true;
    }

    // Returns the exit code, or -1 when the process was not started, the wait failed or the time
    // ran out. Output pumped meanwhile stays buffered and can still be read afterwards.
    int waitExit(int timeout_ms) {
        if (!process) return -1;
        if (reaped) return status;
        const auto deadline = deadlineAfter(timeout_ms);
        for (;;) {
            // Waits in slices of at most 5 ms so that the pipes are emptied regularly in between.
            DWORD r = WaitForSingleObject(process, static_cast<DWORD>(std::min(msUntil(deadline), 5)));
            if (r == WAIT_OBJECT_0) {
                reap();
                return status;
            }
            if (r == WAIT_FAILED) return -1;
            pump(0);  // a child blocked on a full output pipe could not exit
            if (Clock::now() >= deadline) return -1;
        }
    }

    void kill() {
        if (!process || reaped) return;
        // Only a process that is still running is terminated, with exit code 1; one that has
        // already ended keeps its own code. Termination is asynchronous, hence the second wait
        // before the code is read.
        if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 1);
        WaitForSingleObject(process, 10000);
        reap();
    }

    bool running() {
        if (!process || reaped) return false;
        if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
            reap();
            return false;
        }
        return true;
    }
};

#else  // POSIX

namespace {

// Writing to a pipe whose reader has gone raises SIGPIPE, which would end the whole test process.
// With the signal ignored, write() fails with EPIPE instead, and Impl::write() handles that. The
// setting is process-wide, so the static makes it once.
void ignoreSigpipeOnce() {
    static const bool done = [] {
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// pipe() with both ends close-on-exec and numbered >= 3, so that dup2 onto
// 0/1/2 in the child never clobbers another pipe end (stdin of the test
// process may itself be closed).
bool makePipe(int p[2]) {
    if (::pipe(p) != 0) return false;
    for (int i = 0; i < 2; ++i) {
        if (p[i] < 3) {
            // Takes the lowest free descriptor from 3 up. If the test's stdin is closed and pipe()
            // returns 0 and 3, the 0 is moved to 4.
            int moved = ::fcntl(p[i], F_DUPFD_CLOEXEC, 3);
            ::close(p[i]);
            p[i] = moved;
            if (moved < 0) {
                closeFd(p[0]);
                closeFd(p[1]);
                return false;
            }
        } else {
            ::fcntl(p[i], F_SETFD, FD_CLOEXEC);
        }
    }
    return true;
}

void setNonBlocking(int fd) {
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl | O_NONBLOCK);
}

// Folds both kinds of ending into one number, as shells do: exit code 3 stays 3, and death by
// SIGKILL (9) becomes 137.
int decodeStatus(int st) {
    if (WIFEXITED(st)) return WEXITSTATUS(st);
    if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
    return -1;
}

}  // namespace

// POSIX variant. A descriptor of -1 means closed or not yet open, and pid stays at -1 until fork()
// has been tried. The destructor closes descriptors only; ending and reaping the child is the work
// of kill().
struct EnginePipe::Impl {
    explicit Impl(EnginePipe& o) : owner(o) {}
    ~Impl() {
        closeFd(in);
        closeFd(fd[0]);
        closeFd(fd[1]);
    }

    EnginePipe& owner;
    pid_t pid = -1;
    int in = -1;
    int fd[2] = {-1, -1};  // stdout, stderr (read ends)
    bool reaped = false;
    int status = -1;

    bool start(const std::vector<std::string>& argv, const std::string& workdir, std::string& err) {
        ignoreSigpipeOnce();

        // A relative program path would otherwise be looked up from workdir.
        std::string program = argv[0];
        // With the working directory /src, "bin/engine" becomes "/src/bin/engine" before the child
        // changes folder. A bare name without a slash is left alone, so that execvp still looks it
        // up in PATH.
        if (!workdir.empty() && program.find('/') != std::string::npos && program[0] != '/') {
            char cwd[4096];
            if (::getcwd(cwd, sizeof(cwd))) program = std::string(cwd) + "/" + program;
        }
        // Everything the child needs is prepared before fork().
        std::vector<std::string> args(argv);
        args[0] = program;
        std::vector<char*> cargv;
        // These pointers refer to the strings in args, which must not change or go away before the
        // fork. The null marks the end of the list for execvp.
        for (auto& a : args) cargv.push_back(&a[0]);
        cargv.push_back(nullptr);
        const char* dir = workdir.empty() ? nullptr : workdir.c_str();

        // The fourth pipe, pstat, carries a failed start back to the parent. It is close-on-exec,
        // so a successful exec closes it without a byte written.
        int pin[2] = {-1, -1}, pout[2] = {-1, -1}, perr[2] = {-1, -1}, pstat[2] = {-1, -1};
        auto closeAll = [&] {
            for (int* p : {pin, pout, perr, pstat}) {
                closeFd(p[0]);
                closeFd(p[1]);
            }
        };
        if (!makePipe(pin) || !makePipe(pout) || !makePipe(perr) || !makePipe(pstat)) {
            err = std::string("pipe: ") + std::strerror(errno);
            closeAll();
            return false;
        }

        pid = ::fork();
        if (pid < 0) {
            err = std::string("fork: ") + std::strerror(errno);
            closeAll();
            return false;
        }
        if (pid == 0) {
            // Child: async-signal-safe calls only.
            int stage = 0;
            if (::dup2(pin[0], 0) < 0 || ::dup2(pout[1], 1) < 0 || ::dup2(perr[1], 2) < 0) {
                stage = 1;
            } else {
                std::signal(SIGPIPE, SIG_DFL);  // do not hand our SIG_IGN down
                // A blocked-signal mask survives exec, so it is cleared here and the engine does
                // not inherit the one of the test's thread.
                sigset_t none;
                sigemptyset(&none);
                sigprocmask(SIG_SETMASK, &none, nullptr);
                if (dir && ::chdir(dir) != 0) {
                    stage = 2;
                } else {
                    ::execvp(cargv[0], cargv.data());
                    // execvp returns only when it failed.
                    stage = 3;
                }
            }
            // errno still belongs to the call that failed. The few bytes fit well within a pipe's
            // atomic write size, so the parent gets them in one piece. _exit then leaves without
            // running exit handlers or flushing stdio buffers copied from the parent.
            int report[2] = {stage, errno};
            ssize_t ignored = ::write(pstat[1], report, sizeof(report));
            (void)ignored;
            ::_exit(127);
        }

        // Parent.
        closeFd(pin[0]);
        // While the parent holds a write end, the matching read end cannot report its end. That
        // goes for the two outputs and also for pstat, where the read below would wait forever.
        closeFd(pout[1]);
        closeFd(perr[1]);
        closeFd(pstat[1]);
        // Blocks until the child has either reported a failure or closed pstat by a successful
        // exec, in which case read() returns 0. So start() knows the outcome before it returns.
        int report[2] = {0, 0};
        ssize_t n;
        do {
            n = ::read(pstat[0], report, sizeof(report));
        } while (n < 0 && errno == EINTR);
        closeFd(pstat[0]);
        in = pin[1];
        fd[0] = pout[0];
        fd[1] = perr[0];
        // Only our ends become non-blocking. The child's ends are separate open files, so the
        // engine keeps ordinary blocking stdin, stdout and stderr.
        setNonBlocking(in);
        setNonBlocking(fd[0]);
        setNonBlocking(fd[1]);
        if (n == static_cast<ssize_t>(sizeof(report))) {
            static const char* const what[] = {"?", "dup2", "chdir", "exec"};
            int stage = (report[0] >= 1 && report[0] <= 3) ? report[0] : 0;
            err = std::string(what[stage]) + " failed for \"" + argv[0] + "\"" +
                  (stage == 2 ? " in \"" + workdir + "\"" : std::string()) + ": " +
                  std::strerror(report[1]);
            // Flags of 0 make this a blocking wait, which keeps the failed child from staying
            // behind as a zombie.
            tryReap(0);  // the child is exiting with 127 right now
            closeFd(in);
            closeFd(fd[0]);
            closeFd(fd[1]);
            return false;
        }
        return true;
    }

    bool eof(int s) const { return fd[s] < 0; }

    // Reads until the pipe is empty, the stream ends or the cap is reached. This relies on the
    // descriptor being non-blocking: EAGAIN is what stops the loop when nothing is left for now.
    void readAvailable(int s) {
        char buf[kReadChunk];
        std::size_t total = 0;
        while (fd[s] >= 0 && total < kMaxReadPerPump) {
            ssize_t n = ::read(fd[s], buf, sizeof(buf));
            if (n > 0) {
                owner.absorb(s == 0 ? Stream::Out : Stream::Err, buf, static_cast<std::size_t>(n));
                total += static_cast<std::size_t>(n);
            } else if (n == 0) {
                closeFd(fd[s]);
            } else if (errno == EINTR) {
                continue;
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                break;
            } else {
                closeFd(fd[s]);
            }
        }
    }

    // Makes one poll() for both streams and may return early with nothing read, so callers repeat
    // it until their own deadline.
    void pump(int timeout_ms) {
        pollfd pfd[2];
        int which[2];
        nfds_t n = 0;
        for (int s = 0; s < 2; ++s) {
            if (fd[s] >= 0) {
                pfd[n].fd = fd[s];
                pfd[n].events = POLLIN;
                pfd[n].revents = 0;
                which[n] = s;
                ++n;
            }
        }
        if (n == 0) return;
        int r = ::poll(pfd, n, std::max(timeout_ms, 0));
        if (r <= 0) return;  // timeout, or EINTR: the caller loops on its deadline
        // A hang-up can be signalled while data is still in the pipe. It therefore leads to a read
        // like any other event, and the stream is closed only when read() reports the end.
        for (nfds_t i = 0; i < n; ++i)
            if (pfd[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) readAvailable(which[i]);
    }

    // Waits briefly without spinning, reading output meanwhile.
    void idle(int ms) {
        // With both outputs closed pump() returns at once, and a loop around it would spin; hence
        // the plain sleep.
        if (fd[0] >= 0 || fd[1] >= 0)
            pump(ms);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

    // The deadline is checked only while the pipe is full. On false, part of the data may already
    // have reached the child.
    bool write(const std::string& data, int timeout_ms) {
        if (in < 0) return false;
        const auto deadline = deadlineAfter(timeout_ms);
        std::size_t off = 0;
        while (off < data.size()) {
            ssize_t w = ::write(in, data.data() + off, data.size() - off);
            if (w > 0) {
                off += static_cast<std::size_t>(w);
            } else if (w < 0 && errno == EINTR) {
                continue;
            } else if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (Clock::now() >= deadline) return false;
                pollfd p{in, POLLOUT, 0};
                ::poll(&p, 1, 5);
                pump(0);  // keep the child from stalling on its own output
            } else {  // EPIPE: the child closed its stdin or exited
                closeStdin();
                return false;
            }
        }
        return true;
    }

    void closeStdin() { closeFd(in); }

    // Collects the exit status: flags of 0 wait for the exit, WNOHANG only looks. Returns true
    // once there is nothing more to collect. The child is not waited for again after that, since
    // its pid may then belong to another process.
    bool tryReap(int flags) {
        if (pid <= 0 || reaped) return reaped;
        int st = 0;
        pid_t r;
        do {
            r = ::waitpid(pid, &st, flags);
        } while (r < 0 && errno == EINTR);
        if (r == pid) {
            status = decodeStatus(st);
            reaped = true;
        } else if (r < 0) {  // ECHILD: someone else reaped it
            reaped = true;
            status = -1;
        }
        return reaped;
    }

    // The status is checked before the deadline, so a timeout of 0 is a single look. The result is
    // -1 when time runs out, but also when the status was collected elsewhere.
    int waitExit(int timeout_ms) {
        if (pid <= 0) return -1;
        const auto deadline = deadlineAfter(timeout_ms);
        for (;;) {
            if (tryReap(WNOHANG)) return status;
            if (Clock::now() >= deadline) return -1;
            idle(std::min(msUntil(deadline), 2));
        }
    }

    void kill() {
        if (pid <= 0 || reaped) return;
        // Looking first keeps the status of a child that has already exited. Until it is reaped
        // its pid cannot be reused, so the signal can only reach this child.
        if (!tryReap(WNOHANG)) {
            ::kill(pid, SIGKILL);
            tryReap(0);
        }
    }

    bool running() { return pid > 0 && !tryReap(WNOHANG); }
};

#endif  // _WIN32

// ---------------------------------------------------------------------------
// Portable part.
// ---------------------------------------------------------------------------

std::string ExpectResult::describe() const {
    std::ostringstream os;
    os << "expected " << what << ": ";
    if (matched)
        os << "matched \"" << line << "\"";
    else
        os << (eof ? "output ended first" : "timed out");
    os << "; " << skipped.size() << " other line(s) read";
    const std::size_t show = 40;
    std::size_t from = skipped.size() > show ? skipped.size() - show : 0;
    if (from) os << " (last " << show << " shown)";
    for (std::size_t i = from; i < skipped.size(); ++i) os << "\n  | " << skipped[i];
    return os.str();
}

// A failed start does not throw; it leaves the reason in error_. impl_ exists even for an empty
// command, so the other methods can still be called and find their pipe ends closed.
EnginePipe::EnginePipe(const std::vector<std::string>& argv, const std::string& workdir)
    : impl_(new Impl(*this)) {
    if (argv.empty() || argv[0].empty()) {
        error_ = "empty command";
        return;
    }
    started_ = impl_->start(argv, workdir, error_);
}

// The engine gets no time to quit by itself, since kill() follows at once. A test that cares about
// the exit code must call waitExit() before the object goes.
EnginePipe::~EnginePipe() {
    impl_->closeStdin();
    impl_->kill();
}

// The tag is '>' for text sent, '<' for stdout and '!' for stderr. At 4000 entries the oldest 2000
// go in one step, which spares moving the whole log for each new entry.
void EnginePipe::log(char tag, const std::string& text) {
    if (log_.size() >= kMaxLogEntries)
        log_.erase(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(kMaxLogEntries / 2));
    log_.push_back(std::string(1, tag) + " " + text);
}

// Keeps the bytes twice: buf_ is emptied by the readers, while logPartial_ feeds the log at once.
// The transcript therefore also shows lines that no test has read. For "ab\ncd" it logs "ab" and
// keeps "cd" until the rest of that line arrives.
void EnginePipe::absorb(Stream s, const char* data, std::size_t n) {
    const int i = static_cast<int>(s);
    buf_[i].append(data, n);
    std::string& pending = logPartial_[i];
    pending.append(data, n);
    std::size_t start = 0, nl;
    while ((nl = pending.find('\n', start)) != std::string::npos) {
        std::string line = pending.substr(start, nl - start);
        stripCr(line);
        log(s == Stream::Out ? '<' : '!', line);
        start = nl + 1;
    }
    pending.erase(0, start);
}

// Hands out complete lines only. An empty line comes back as an empty string, which is different
// from nullopt.
std::optional<std::string> EnginePipe::takeLine(Stream s) {
    std::string& b = buf_[static_cast<int>(s)];
    std::size_t nl = b.find('\n');
    if (nl == std::string::npos) return std::nullopt;
    std::string line = b.substr(0, nl);
    b.erase(0, nl + 1);
    stripCr(line);
    return line;
}

// Returns the next line of one stream, or nullopt when time runs out or the stream has ended.
// Pumping serves both streams, so waiting on stdout also collects stderr.
std::optional<std::string> EnginePipe::readFrom(Stream s, int timeout_ms) {
    const int i = static_cast<int>(s);
    const auto deadline = deadlineAfter(timeout_ms);
    // Allows one last pump after the deadline. A timeout of 0 thus still picks up what is already
    // in the pipe: pump(0), another look at the buffer, and only then nullopt.
    bool finalPumpDone = false;
    for (;;) {
        if (auto line = takeLine(s)) return line;
        // Reached only when no complete line is left, so what remains is a last line without a
        // line end. It is given out once, and the next call finds the buffer empty.
        if (impl_->eof(i)) {
            if (buf_[i].empty()) return std::nullopt;
            std::string rest;
            rest.swap(buf_[i]);
            stripCr(rest);
            // absorb() logs a line only at its '\n', so this unfinished one is logged here.
            if (!logPartial_[i].empty()) {
                log(s == Stream::Out ? '<' : '!', rest);
                logPartial_[i].clear();
            }
            return rest;
        }
        int left = msUntil(deadline);
        if (left <= 0) {
            if (finalPumpDone) return std::nullopt;
            finalPumpDone = true;
        }
        impl_->pump(left);
    }
}

bool EnginePipe::send(const std::string& line) {
    // Logged before the write, so the transcript shows the line even if sending it fails.
    log('>', line);
    return impl_->write(line + "\n", kSendTimeoutMs);
}

bool EnginePipe::sendRaw(const std::string& bytes) {
    log('>', bytes + " (no line end)");
    return impl_->write(bytes, kSendTimeoutMs);
}

bool EnginePipe::readLine(int timeout_ms, std::string& out) {
    auto line = readFrom(Stream::Out, timeout_ms);
    if (!line) return false;
    out = std::move(*line);
    return true;
}

std::optional<std::string> EnginePipe::readLine(int timeout_ms) { return readFrom(Stream::Out, timeout_ms); }

bool EnginePipe::readStderrLine(int timeout_ms, std::string& out) {
    auto line = readFrom(Stream::Err, timeout_ms);
    if (!line) return false;
    out = std::move(*line);
    return true;
}

std::optional<std::string> EnginePipe::readStderrLine(int timeout_ms) {
    return readFrom(Stream::Err, timeout_ms);
}

// One deadline covers the whole search and is not renewed for each line. Lines that do not match
// are consumed and kept in skipped, so a later call cannot find them again.
ExpectResult EnginePipe::expectLine(const std::function<bool(const std::string&)>& pred, int timeout_ms,
                                    const std::string& what) {
    ExpectResult r;
    r.what = what;
    const auto deadline = deadlineAfter(timeout_ms);
    for (;;) {
        auto line = readFrom(Stream::Out, msUntil(deadline));
        if (!line) {
            // readFrom() returns nullopt both for a timeout and for the end of output; this tells
            // the two apart.
            r.eof = stdoutEof();
            return r;
        }
        if (pred(*line)) {
            r.matched = true;
            r.line = std::move(*line);
            return r;
        }
        r.skipped.push_back(std::move(*line));
        // Needed because readFrom() still returns buffered lines when no time is left, so an
        // engine that keeps printing could hold the loop past its deadline.
        if (Clock::now() >= deadline) return r;
    }
}

ExpectResult EnginePipe::expectLine(const std::regex& re, int timeout_ms) {
    // regex_search accepts a match anywhere in the line, so a pattern that must start at the
    // beginning needs its own "^".
    return expectLine([&re](const std::string& l) { return std::regex_search(l, re); }, timeout_ms,
                      "a line matching the regex");
}

ExpectResult EnginePipe::expectLine(const std::string& prefix, int timeout_ms) {
    return expectLine([&prefix](const std::string& l) { return l.compare(0, prefix.size(), prefix) == 0; },
                      timeout_ms, "a line starting with \"" + prefix + "\"");
}

// Collects for the whole period, returning sooner only if the stream ends.
std::vector<std::string> EnginePipe::drain(Stream s, int ms) {
    std::vector<std::string> lines;
    const auto deadline = deadlineAfter(ms);
    for (;;) {
        auto line = readFrom(s, msUntil(deadline));
        if (!line) break;
        lines.push_back(std::move(*line));
        if (Clock::now() >= deadline) break;
    }
    const std::string& partial = buf_[static_cast<int>(s)];
    // An unfinished line, such as a prompt, is copied and stays in the buffer, so a later read
    // returns it again once it is complete. If the deadline left whole lines behind, nothing is
    // added, since the tail would come out of order.
    if (!partial.empty() && partial.find('\n') == std::string::npos) {
        std::string p = partial;
        stripCr(p);
        lines.push_back(p);
    }
    return lines;
}

std::vector<std::string> EnginePipe::drainFor(int ms) { return drain(Stream::Out, ms); }

std::vector<std::string> EnginePipe::drainStderrFor(int ms) { return drain(Stream::Err, ms); }

// Does not pump, so a closed stdout shows only after some read or wait has noticed it, and only
// when the lines read before it have been taken.
bool EnginePipe::stdoutEof() const { return impl_->eof(0) && buf_[0].empty(); }

void EnginePipe::closeStdin() { impl_->closeStdin(); }

int EnginePipe::waitExit(int timeout_ms) { return started_ ? impl_->waitExit(timeout_ms) : -1; }

void EnginePipe::kill() { impl_->kill(); }

bool EnginePipe::running() { return started_ && impl_->running(); }

// Gives the newest max_entries entries, oldest first.
std::string EnginePipe::transcript(std::size_t max_entries) const {
    std::string out;
    std::size_t from = log_.size() > max_entries ? log_.size() - max_entries : 0;
    for (std::size_t i = from; i < log_.size(); ++i) {
        out += log_[i];
        out += '\n';
    }
    return out;
}

}  // namespace kelvaris_test
