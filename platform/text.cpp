/*
 * Cuts words and reads numbers from command text without allocating. The number readers build on
 * one digit loop that saturates: the int, whole-word and seconds forms call it and then narrow,
 * check or scale its result. A failed read returns before the caller's value is written.
 */
#include "platform/text.h"

#include <cctype>
#include <climits>

namespace kelvaris {

char* nextWord(char** p) {
    char* s = *p;
    while (isBlank(*s)) s++;
    if (!*s) {
        *p = s;
        return nullptr;
    }
    char* w = s;
    while (*s && !isBlank(*s)) s++;
    if (*s) *s++ = 0;
    *p = s;
    return w;
}

bool sameName(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

const char* scanInt64(const char* text, int64_t* value) {
    const char* p = text;
    while (isBlank(*p)) p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return nullptr;
    // Accumulated as a negative number, whose range reaches INT64_MIN.
    int64_t v = 0;
    bool saturated = false;
    for (; *p >= '0' && *p <= '9'; p++) {
        const int d = *p - '0';
        // Division rounds toward zero, so v * 10 - d still fits when this is false: after
        // 922337203685477580 a digit 8 passes, 9 saturates.
        if (v < (INT64_MIN + d) / 10) saturated = true;
        if (!saturated) v = v * 10 - d;
    }
    if (saturated)
        *value = negative ? INT64_MIN : INT64_MAX;
    else
        *value = negative ? v : (v == INT64_MIN ? INT64_MAX : -v);
    return p;
}

const char* scanInt(const char* text, int* value) {
    int64_t v;
    const char* rest = scanInt64(text, &v);
    if (rest) *value = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
    return rest;
}

bool readInt64(const char* word, int64_t* value) {
    if (!word) return false;
    int64_t v;
    const char* rest = scanInt64(word, &v);
    // scanInt64 skips leading blanks, so they are refused here.
    if (!rest || *rest || isBlank(*word)) return false;
    *value = v;
    return true;
}

const char* scanSeconds(const char* text, int64_t* ms) {
    int64_t whole;
    const char* p = scanInt64(text, &whole);
    if (!p) return nullptr;
    const char* digits = text;
    while (isBlank(*digits)) digits++;
    // The sign is read from the text, since whole is 0 for "-0.5", which must give -500.
    const bool negative = *digits == '-';
    int64_t fraction = 0;
    if (*p == '.') {
        int64_t scale = 100;
        // The scale runs 100, 10, 1, 0: "2.25" adds 200 + 50, and a fourth digit adds nothing.
        for (p++; *p >= '0' && *p <= '9'; p++, scale /= 10) fraction += (*p - '0') * scale;
    }
    constexpr int64_t LIMIT = INT64_MAX / 1000 - 1;
    if (whole > LIMIT)
        *ms = INT64_MAX;
    else if (whole < -LIMIT)
        *ms = INT64_MIN;
    else
        *ms = whole * 1000 + (negative ? -fraction : fraction);
    return p;
}

}  // namespace kelvaris
