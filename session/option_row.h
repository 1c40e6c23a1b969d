// An engine setting as a GUI offers it: both front ends keep their options
// as rows of this form, with the name, the kind, the range and the two
// routines that read and set what the row changes, so that what a GUI is
// shown and what it sets come from one row.
#pragma once
#include <cstdint>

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

template <class Session>
struct OptionRow {
    const char* name;
    OptionType type;
    int64_t min, max;            // a spin's range
    const char* const* choices;  // a combo's words, ending with nullptr
    // The value in force (every type but a button): what the GUI is shown.
    OptionValue (*get)(const Session&);
    // Applies a value of the row's type, within its range. False when it is
    // refused; the routine has then said why.
    bool (*set)(Session&, const OptionValue&);
};

}  // namespace kelvaris
