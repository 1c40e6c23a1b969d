// Which search runs: the classic one, kept exact (its node counts and
// transcripts are the engine's signature), or the extended one, the same
// code compiled with modern reductions, pruning and ordering switched on.
#pragma once
#include <cstdint>

namespace kelvaris {

enum class SearchProfile : uint8_t { Classic, Extended };

// The names the settings take, in both protocols: "classic", "extended".
const char* profileName(SearchProfile p);
// False (and p unchanged) for a name that is neither, read without regard to case.
bool readProfile(const char* name, SearchProfile* p);

}  // namespace kelvaris
