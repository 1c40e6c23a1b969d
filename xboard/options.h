// The engine's settings as xboard shows them in its Engine Settings dialog:
// announced as "feature option=" lines (with -features full) and set by
// xboard's "option NAME=VALUE" (a button: "option NAME").
#pragma once
#include "xboard/session.h"

namespace kelvaris {

// The whole protocol 2 feature set, the settings' option lines included,
// framed by done=0 and done=1: the answer to "protover" with -features full.
void announceFeatures(const XboardSession& s);
// One "feature option=..." line per setting, each with the value in force.
void announceOptions(const XboardSession& s);
// The text after "option ": a setting brought into its range, or a button
// pressed. An unknown name or a value a setting cannot take is answered with
// an "Error" line; nothing changes then.
void setXboardOption(XboardSession& s, const char* text);

}  // namespace kelvaris
