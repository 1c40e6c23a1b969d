// xboard's analysis mode: from "analyze" to "exit" the engine plays neither
// side and searches the position on the board until a line arrives, then
// searches again whenever the position has changed.
#pragma once
#include "xboard/session.h"

namespace kelvaris {

// "analyze" and "exit".
void startAnalysis(XboardSession& s);
void endAnalysis(XboardSession& s);
// Searches the position on the board, printing the thinking lines, until a
// line arrives (left in irbuf for the loop) or the search has run out; a
// position searched out already is not searched again.
void analyse(XboardSession& s);
// A line that arrived during the analysis, already in irbuf: "." is answered
// with the search's status, and the commands that change neither the board
// nor the search are carried out, all without stopping it; nonzero (the
// line stays in irbuf) when the search must stop for the loop to act on it.
int analysisLine(XboardSession& s, const SearchLimits& limits);

}  // namespace kelvaris
