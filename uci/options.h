// The UCI options and the answer to "uci".
#pragma once
#include "uci/session.h"

namespace kelvaris {

// "id", an "option" line for each option with the value in force as its
// default, and "uciok".
void answerUci(const UciSession& u);
// "setoption name <id> [value <x>]" (the text after the word); the name may
// hold blanks and is read without regard to case. An applied setting is
// confirmed, a refused one explained, each with one "info string" line.
void setOption(UciSession& u, const char* args);

}  // namespace kelvaris
