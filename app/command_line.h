// The engine's command line.
#pragma once
#include "xboard/session.h"

namespace kelvaris {

// What the command line asks for. The engine options come first, in any
// order, each with its value: "-threads N", "-hash MB", "-skill N", "-elo N",
// "-variety CP", "-search classic|extended", "-features default|full",
// "-book FILE", "-log FILE"; then "-sd [depth [fen]]": no clock, the depth
// limit (for every game: "new" keeps it) and a position to start from in
// force mode with the book off. "-h", "--help" and "--version" stand alone.
struct CommandLine {
    bool help = false;
    bool version = false;
    int argc = 0;
    char** argv = nullptr;
    int setUp = 0;  // the index of "-sd"; 0: none
};

// Reads the options and applies those the book and the set-up do not wait
// for: threads, tables, levels, search, features, book file and log. An
// unknown option, a value missing, not of its kind or out of range is
// reported on standard error in one line (with the range and the value used
// instead); the engine goes on without it, or with the value clamped.
CommandLine readCommandLine(XboardSession& s, int argc, char** argv);
// "-sd": after the book is learnt, since a new game sets up its position.
void applySetUp(XboardSession& s, const CommandLine& c);

// The usage text for -h and --help; the name and version for --version.
void printUsage();
void printVersion();

}  // namespace kelvaris
