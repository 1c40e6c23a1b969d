// The tuned weights written out as the engine's own source file.
#pragma once
#include <cstdio>

#include "tools/tune/fit.h"

namespace kelvaris_tune {

// Prints eval/tuned_weights.h for w, each weight rounded to a whole
// centipawn, one block of terms under its name; note goes into the header
// comment (how the table was made).
void printTable(FILE* out, const Weights& w, const char* note);

}  // namespace kelvaris_tune
