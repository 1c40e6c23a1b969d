// The form of the UCI options: each option is one row of a table, with its
// name, type, range and the two routines that read and set what it
// changes. The "option" lines of "uci" and the "setoption" command are both
// served from the rows, so an option cannot be offered one way and read
// another.
#pragma once
#include <cstdint>
#include "session/option_row.h"
#include "uci/session.h"

namespace kelvaris {

using UciOption = OptionRow<UciSession>;

// Rows of each type.
constexpr UciOption checkOption(const char* name, OptionValue (*get)(const UciSession&),
                                bool (*set)(UciSession&, const OptionValue&)) {
    return {name, OPTION_CHECK, 0, 1, nullptr, get, set};
}
constexpr UciOption spinOption(const char* name, int64_t min, int64_t max, OptionValue (*get)(const UciSession&),
                               bool (*set)(UciSession&, const OptionValue&)) {
    return {name, OPTION_SPIN, min, max, nullptr, get, set};
}
constexpr UciOption comboOption(const char* name, const char* const* choices, OptionValue (*get)(const UciSession&),
                                bool (*set)(UciSession&, const OptionValue&)) {
    return {name, OPTION_COMBO, 0, 0, choices, get, set};
}
constexpr UciOption buttonOption(const char* name, bool (*set)(UciSession&, const OptionValue&)) {
    return {name, OPTION_BUTTON, 0, 0, nullptr, nullptr, set};
}
constexpr UciOption stringOption(const char* name, OptionValue (*get)(const UciSession&),
                                 bool (*set)(UciSession&, const OptionValue&)) {
    return {name, OPTION_STRING, 0, 0, nullptr, get, set};
}

// The row's "option" line, its default the value in force in u.
void printOption(const UciOption& o, const UciSession& u);

// The text after "setoption": the name (its words joined by one blank) and
// the value (the text after the word "value", blanks kept inside it, none
// at its ends; empty when there is none). Both are cut to their sizes.
struct OptionRequest {
    static constexpr int NAME_SIZE = 128, VALUE_SIZE = 256;
    char name[NAME_SIZE];
    char value[VALUE_SIZE];
};
OptionRequest readOptionRequest(const char* args);

// Reads the value text as the row's type wants it and applies it: a spin
// brought into its range, "true" or "false" for a check, one of a combo's
// words (without regard to case), "<empty>" or nothing for an empty string.
// Confirms an applied setting with "info string option <name> set to
// <value in force>" ("... done" for a button); a text the type cannot take
// gets an "info string" saying what the option wants.
void applyOption(const UciOption& o, UciSession& u, const char* value);

}  // namespace kelvaris
