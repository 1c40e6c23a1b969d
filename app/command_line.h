// The engine's command line.
#pragma once
#include "xboard/session.h"

namespace kelvaris {

// "[-threads N] [-hash MB] [-skill N] [-elo N] [-variety N] [-search classic|extended]
// [-features full] [-sd [depth [fen]]]": the search threads, the megabytes of
// the transposition tables, the level and the search, in either protocol;
// xboard's feature line with the variants as well; then no clock,
// the depth limit (for every game: "new" keeps it), and a position to start
// from in force mode with the book off. Anything else is ignored.
void applyCommandLine(XboardSession& s, int argc, char** argv);

}  // namespace kelvaris
