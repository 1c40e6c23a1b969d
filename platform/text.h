// Words and numbers in command lines, read the same way by both protocols.
#pragma once
#include <cstdint>

namespace kelvaris {

// Blanks between words: space, tab and the line-end characters.
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Cuts the next blank-separated word out of *p in place (the blank after it
// becomes the end mark) and moves *p past it; nullptr when none is left.
char* nextWord(char** p);

// Two words are the same but for the case of their letters.
bool sameName(const char* a, const char* b);

// Reads the number at the start of text: blanks, a sign, digits. A number of
// any length saturates at the ends of the 64-bit range instead of
// overflowing. Returns the text after it, or nullptr when no number is there
// (value is then untouched).
const char* scanInt64(const char* text, int64_t* value);
// The same, clamped to the range of int.
const char* scanInt(const char* text, int* value);
// A whole word that is a number and nothing else; false leaves value as it was.
bool readInt64(const char* word, int64_t* value);
// A number read as int64 brought into lo..hi, as the settings of a range take it.
inline int clampInt(int64_t v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : static_cast<int>(v)); }

// Seconds with an optional fraction ("5", "0.1", "2.25"), as milliseconds
// (saturating like scanInt); digits past the millisecond are dropped.
const char* scanSeconds(const char* text, int64_t* ms);

}  // namespace kelvaris
