// Which search runs: the classic one, kept exact (its node counts and
// transcripts are the engine's signature), or the extended one, the same
// code compiled with modern reductions, pruning and ordering switched on.
#pragma once
#include <cstdint>

namespace kelvaris {

enum class SearchProfile : uint8_t { Classic, Extended };
constexpr int SEARCH_PROFILES = 2;

// The additions of the extended search, one bit each, so that a build can
// leave some out and be measured in games against one that has them
// (cmake -DKELVARIS_EXTENDED_FEATURES=mask; every one by default).
enum ExtendedFeature : uint32_t {
    X_ASPIRATION = 1u << 0,   // root windows around the last iteration's value
    X_LMR = 1u << 1,          // late-move reductions from a depth x move-number table, by history
    X_TABLE = 1u << 2,        // one table entry with depth, bound, move and evaluation
    X_STATIC_NULL = 1u << 3,  // reverse futility: a static score far above beta cuts
    X_RAZOR = 1u << 4,        // a static score far below alpha asks quiescence
    X_FUTILITY = 1u << 5,     // quiet moves that cannot lift a low score to alpha are skipped
    X_LATE_PRUNING = 1u << 6, // late quiet moves at low depth are skipped
    X_SEE_PRUNING = 1u << 7,  // losing captures and quiet moves at low depth are skipped
    X_NULL_MOVE = 1u << 8,    // null move from the static score, growing reduction, verified deep
    X_HISTORY = 1u << 9,      // history with gravity, capture history, counter-moves
    X_IMPROVING = 1u << 10,   // prune less where the static score rose over two plies
    // 1u << 11 was the table probed and written in quiescence: dropped, it lost games.
    X_SINGULAR = 1u << 12,    // the hash move alone good: one ply more
    // 1u << 13 was a clock that stopped early on a stable best move and spent
    // more on changes and falls: dropped, it lost games in two runs.
    X_THREAD_VOTE = 1u << 14, // the move of the thread with the deepest, best finished iteration
};
#ifndef KELVARIS_EXTENDED_FEATURES
#define KELVARIS_EXTENDED_FEATURES 0xffffffffu
#endif
// The profile has the addition f.
template <SearchProfile P>
constexpr bool has(uint32_t f) {
    return P == SearchProfile::Extended && (uint32_t{KELVARIS_EXTENDED_FEATURES} & f) != 0;
}

// The names the settings take, in both protocols: "classic", "extended".
const char* profileName(SearchProfile p);
// False (and p unchanged) for a name that is neither, read without regard to case.
bool readProfile(const char* name, SearchProfile* p);

}  // namespace kelvaris
