// The UCI options and the answer to "uci".
#pragma once
#include "uci/session.h"

namespace kelvaris {

// "id", the options and "uciok".
void answerUci();
// "setoption name <id> [value <x>]" (the text after the word); the name may
// hold blanks and is read without regard to case. Refusals are reported
// with one "info string" line.
void setOption(UciSession& u, char* args);

}  // namespace kelvaris
