// How end-to-end tests start the engine: the built binary, behind the build's
// emulator when cross-compiled, in a fresh working directory of the test's own.
#pragma once
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/engine_pipe.h"

namespace kelvaris_test {

// Emulator prefix (semicolon-separated, as CMake lists it) and the binary.
inline std::vector<std::string> engineArgv(const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv;
    const std::string emulator = KELVARIS_ENGINE_EMULATOR;
    size_t start = 0;
    while (start < emulator.size()) {
        size_t end = emulator.find(';', start);
        if (end == std::string::npos) end = emulator.size();
        if (end > start) argv.push_back(emulator.substr(start, end - start));
        start = end + 1;
    }
    argv.push_back(KELVARIS_ENGINE_PATH);
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// The engine runs under a CPU emulator (qemu): its speed says nothing about
// the target's, so wall-clock figures are not checked there.
inline bool cpuEmulated() { return std::string(KELVARIS_ENGINE_EMULATOR).find("qemu") != std::string::npos; }

// A directory that exists for the life of the object, removed afterwards.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> serial{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = std::filesystem::temp_directory_path() /
                ("kelvaris-test-" + std::to_string(stamp) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path() const { return path_.string(); }
    // Writes a file in the directory, byte for byte.
    void write(const std::string& name, const std::string& content) const {
        std::ofstream out(path_ / name, std::ios::binary);
        out << content;
    }

private:
    std::filesystem::path path_;
};

// Generous for slow emulators; a healthy engine answers in milliseconds.
constexpr int REPLY_MS = 20000;

}  // namespace kelvaris_test
