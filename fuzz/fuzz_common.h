// What every fuzz target shares: the start-up tables built once, the
// program's output sent to /dev/null (libFuzzer reports on stderr), and a
// finding reported as a crash that libFuzzer keeps.
#pragma once
#include <cstdio>
#include <cstdlib>

#include "board/validate.h"
#include "search/startup.h"
#include "search/tt.h"

namespace kelvaris_fuzz {

using namespace kelvaris;

inline void initEngine() {
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    _init_engine();
}

[[noreturn]] inline void finding(const char* what) {
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

inline void requireValid(const Position& p, const char* where) {
    if (const char* problem = positionProblem(p)) {
        std::fprintf(stderr, "%s: ", where);
        finding(problem);
    }
}

}  // namespace kelvaris_fuzz
