#include "platform/debug_log.h"

#include <cstdio>
#include <cstring>

#include "platform/input.h"

#if defined(__EMSCRIPTEN__)
#define KELVARIS_NO_DEBUG_LOG 1
#else
#include <atomic>
#include <mutex>
#include <thread>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif
#endif

namespace kelvaris {

static char path[1024];

#if defined(KELVARIS_NO_DEBUG_LOG)

bool setDebugLog(const char* p) { return !p[0]; }
const char* debugLogPath() { return path; }
void logInputLine(const char*) {}
void endDebugLog() {}
void outputLogged() {}

#else

#if defined(_WIN32)
static int makePipe(int fds[2]) { return _pipe(fds, 1 << 16, _O_BINARY); }
static int dupFd(int fd) { return _dup(fd); }
static int dupFdTo(int from, int to) { return _dup2(from, to); }
static int readFd(int fd, char* buf, int n) { return _read(fd, buf, static_cast<unsigned>(n)); }
static int writeFd(int fd, const char* buf, int n) { return _write(fd, buf, static_cast<unsigned>(n)); }
static void closeFd(int fd) { _close(fd); }
// Bytes waiting in the pipe; -1 once its writing end has closed and it is empty.
static long waitingBytes(int fd) {
    DWORD n = 0;
    if (!PeekNamedPipe(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), nullptr, 0, nullptr, &n, nullptr)) return -1;
    return static_cast<long>(n);
}
// Waits until the pipe has bytes or has closed.
static void awaitBytes(int fd) {
    while (waitingBytes(fd) == 0) Sleep(1);
}
#else
static int makePipe(int fds[2]) { return pipe(fds); }
static int dupFd(int fd) { return dup(fd); }
static int dupFdTo(int from, int to) { return dup2(from, to); }
static int readFd(int fd, char* buf, int n) { return static_cast<int>(read(fd, buf, static_cast<size_t>(n))); }
static int writeFd(int fd, const char* buf, int n) { return static_cast<int>(write(fd, buf, static_cast<size_t>(n))); }
static void closeFd(int fd) { close(fd); }
static long waitingBytes(int fd) {
    int n = 0;
    return ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}
static void awaitBytes(int fd) {
    struct pollfd p = {fd, POLLIN, 0};
    while (poll(&p, 1, -1) < 0) {
    }
}
#endif

// The log file and where its last output line stands, shared by the thread
// that reads the input and the one that passes the output on.
static std::mutex lock;
static FILE* file;
static bool outputLineOpen;

// Standard output goes through a pipe once a log is asked for: a thread
// passes every byte on to the real output and copies the lines to the log.
// So all that any part of the engine prints is logged, however it prints.
static std::thread forwarder;
static int realOutput = -1, pipeEnd = -1;
// The thread has taken bytes from the pipe that are not yet passed on: set
// before it reads, so that an empty pipe and a clear flag mean all is out.
static std::atomic<bool> busy{false};

static void writeAll(int fd, const char* buf, int n) {
    while (n > 0) {
        const int w = writeFd(fd, buf, n);
        if (w <= 0) return;  // the GUI has gone: nothing to pass on to
        buf += w;
        n -= w;
    }
}

// Copies output bytes to the log, each line after its mark.
static void logOutput(const char* buf, int n) {
    std::lock_guard<std::mutex> held(lock);
    if (!file) return;
    for (int i = 0; i < n; i++) {
        if (buf[i] == '\r') continue;
        if (!outputLineOpen) std::fputs("<< ", file);
        std::fputc(buf[i], file);
        outputLineOpen = buf[i] != '\n';
    }
    std::fflush(file);
}

static void forward() {
    static char buf[1 << 14];
    for (;;) {
        awaitBytes(pipeEnd);
        busy.store(true);
        const int n = readFd(pipeEnd, buf, sizeof(buf));
        if (n <= 0) {
            busy.store(false);
            return;
        }
        writeAll(realOutput, buf, n);
        logOutput(buf, n);
        busy.store(false);
    }
}

void outputLogged() {
    if (!forwarder.joinable()) return;
    // What was printed is in the pipe: the log has it, in its place
    // before the next line read, once the thread has passed it on.
    while (waitingBytes(pipeEnd) > 0 || busy.load()) std::this_thread::yield();
}

static bool startForwarding() {
    if (forwarder.joinable()) return true;
    int fds[2];
    std::fflush(stdout);
    const int real = dupFd(1);
    if (real < 0) return false;
    if (makePipe(fds) != 0) {
        closeFd(real);
        return false;
    }
    if (dupFdTo(fds[1], 1) < 0) {
        closeFd(fds[0]);
        closeFd(fds[1]);
        closeFd(real);
        return false;
    }
    closeFd(fds[1]);
    realOutput = real;
    pipeEnd = fds[0];
    forwarder = std::thread(forward);
    return true;
}

bool setDebugLog(const char* p) {
    if (!p[0]) {
        std::fflush(stdout);
        std::lock_guard<std::mutex> held(lock);
        if (file) std::fclose(file);
        file = nullptr;
        path[0] = 0;
        return true;
    }
    // Logged lines are those of the process's own streams.
    if (!readingStandardInput() || std::strlen(p) >= sizeof(path)) return false;
    FILE* f = std::fopen(p, "a");
    if (!f) return false;
    if (!startForwarding()) {
        std::fclose(f);
        return false;
    }
    std::fflush(stdout);
    std::lock_guard<std::mutex> held(lock);
    if (file) std::fclose(file);
    file = f;
    outputLineOpen = false;
    std::strcpy(path, p);
    return true;
}

const char* debugLogPath() { return path; }

void logInputLine(const char* line) {
    std::lock_guard<std::mutex> held(lock);
    if (!file) return;
    std::fprintf(file, ">> %s\n", line);
    std::fflush(file);
}

void endDebugLog() {
    if (forwarder.joinable()) {
        // Standard output back on the real one closes the pipe: the thread
        // passes on what is left, then sees its end.
        std::fflush(stdout);
        dupFdTo(realOutput, 1);
        closeFd(realOutput);
        forwarder.join();
        closeFd(pipeEnd);
    }
    setDebugLog("");
}

#endif

}  // namespace kelvaris
