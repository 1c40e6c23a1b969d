// The form of the UCI options: each option is one row of a table, with its
// name, type, range and the two routines that read and set what it
// changes. The "option" lines of "uci" and the "setoption" command are both
// served from the rows, so an option cannot be offered one way and read
// another.
#pragma once
#include <cstdint>
#include "uci/session.h"

namespace kelvaris {

enum OptionType { OPTION_CHECK, OPTION_SPIN, OPTION_COMBO, OPTION_BUTTON, OPTION_STRING };

// A value as a row reads or sets it: number holds a check's 0 or 1, a spin's
// number or the index of a combo's choice; text holds a string's text.
struct OptionValue {
    int64_t number;
    const char* text;
};
inline OptionValue numberValue(int64_t n) { return {n, ""}; }
inline OptionValue textValue(const char* t) { return {0, t}; }

struct UciOption {
    const char* name;
    OptionType type;
    int64_t min, max;            // a spin's range
    const char* const* choices;  // a combo's words, ending with nullptr
    // The value in force (every type but a button): what the option line
    // gives as its default.
    OptionValue (*get)(const UciSession&);
    // Applies a value of the row's type, within its range. False when it is
    // refused; the routine has then said why with an "info string".
    bool (*set)(UciSession&, const OptionValue&);
};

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
