// The input of the command-loop targets: the fuzz input's lines, each
// rewritten by the target, handed to the engine through setInputSource the
// way a pipe hands them over. The bytes come in pieces: a piece never runs
// past a line end, so the engine asks for every line anew, and now and then
// a line is split or an ask without waiting finds nothing yet. How the
// pieces fall follows from the input alone, so a finding replays.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/input.h"

namespace kelvaris_fuzz {

class LineFeed {
public:
    // Called before every ask the engine makes, with or without waiting.
    using Hook = void (*)();

    // At most maxLines lines of data, each passed through rewrite (without its
    // line end; a last line without one keeps it missing).
    template <class Rewrite>
    void start(const uint8_t* data, size_t size, int maxLines, Rewrite rewrite) {
        text_.clear();
        pos_ = 0;
        zeros_ = 0;
        // FNV-1a of the input seeds the pieces.
        uint64_t h = 1469598103934665603ULL;
        for (size_t i = 0; i < size; i++) h = (h ^ data[i]) * 1099511628211ULL;
        state_ = h;
        size_t at = 0;
        for (int n = 0; n < maxLines && at < size; n++) {
            const uint8_t* nl = static_cast<const uint8_t*>(std::memchr(data + at, '\n', size - at));
            const size_t end = nl ? static_cast<size_t>(nl - data) : size;
            text_ += rewrite(std::string(reinterpret_cast<const char*>(data + at), end - at));
            if (nl) text_ += '\n';
            at = end + 1;
        }
        kelvaris::setInputSource(&LineFeed::source);
    }

    void setHook(Hook h) { hook_ = h; }
    // Every byte has been handed over.
    bool drained() const { return pos_ >= text_.size(); }
    // A number from the input's generator, below n.
    unsigned next(unsigned n) { return static_cast<unsigned>(step() % n); }

private:
    static int source(char* buf, int size, bool wait);
    int read(char* buf, int size, bool wait) {
        if (hook_) hook_();
        if (pos_ >= text_.size()) return -1;
        // Nothing yet, now and then, but never for long.
        if (!wait && zeros_ < 3 && next(5) == 0) {
            zeros_++;
            return 0;
        }
        zeros_ = 0;
        const char* nl = static_cast<const char*>(std::memchr(text_.data() + pos_, '\n', text_.size() - pos_));
        size_t n = (nl ? static_cast<size_t>(nl - text_.data()) + 1 : text_.size()) - pos_;
        // A line in two or more pieces.
        if (n > 1 && next(3) == 0) n = 1 + next(static_cast<unsigned>(n - 1));
        if (n > static_cast<size_t>(size)) n = static_cast<size_t>(size);
        std::memcpy(buf, text_.data() + pos_, n);
        pos_ += n;
        return static_cast<int>(n);
    }
    uint64_t step() {
        // splitmix64
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    std::string text_;
    size_t pos_ = 0;
    int zeros_ = 0;
    uint64_t state_ = 0;
    Hook hook_ = nullptr;
};

inline LineFeed& feed() {
    static LineFeed f;
    return f;
}

inline int LineFeed::source(char* buf, int size, bool wait) { return feed().read(buf, size, wait); }

}  // namespace kelvaris_fuzz
