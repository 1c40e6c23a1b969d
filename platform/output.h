// Standard output, written a whole buffer at a time.
//
// Unbuffered output is what a GUI needs, but the Windows C runtime writes an
// unbuffered stream one character at a time: a system call per byte, which
// under wine made a 64 KB line take seconds. So output is buffered, and it
// is sent whenever the engine turns to its input (to wait or to poll, which
// a search does at least every millisecond) and right after a move.
#pragma once

namespace kelvaris {

// Gives standard output its buffer; once, before anything is printed.
void startOutput();

// Sends what has been printed so far.
void flushOutput();

}  // namespace kelvaris
