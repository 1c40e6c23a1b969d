// The input poll, per platform.
#pragma once

namespace kelvaris {

// Non-zero when a line (or the end of input) is waiting on standard input.
int bioskey();

// Input lines from memory instead of standard input, for the command-loop
// fuzz target: readLine takes each line from here (like fgets with the given
// size; false at the end of input), and bioskey then always reports a
// waiting line or the end of input.
using LineSource = bool (*)(char* buf, int size);
extern LineSource lineSource;

}  // namespace kelvaris
