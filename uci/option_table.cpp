/*
 * Turns rows of the option table into protocol text, and protocol text into calls of a row's
 * routines. A "setoption" line goes through readOptionRequest, which cuts it into name and value;
 * the caller finds the row and hands it to applyOption, which converts the text by the row's type
 * and calls set. Defaults and confirmations both come from get by way of printValue, so they are
 * written alike. No option's value is kept here.
 */
#include "uci/option_table.h"

#include <cstdio>
#include <cstring>

#include "platform/text.h"

namespace kelvaris {

// int64_t is long on some platforms and long long on others; %lld needs exactly long long.
static long long ll(int64_t v) { return static_cast<long long>(v); }

// The value in force as the option lines and the confirmations write it.
static void printValue(const UciOption& o, const OptionValue& v) {
    switch (o.type) {
        case OPTION_CHECK:
            std::printf("%s", v.number ? "true" : "false");
            break;
        case OPTION_SPIN:
            std::printf("%lld", ll(v.number));
            break;
        case OPTION_COMBO:
            // The number indexes choices unchecked: get must return a position before the closing
            // null.
            std::printf("%s", o.choices[v.number]);
            break;
        case OPTION_STRING:
            std::printf("%s", v.text[0] ? v.text : "<empty>");
            break;
        case OPTION_BUTTON:
            break;
    }
}

// Indexed by o.type, so the order must follow the values of the OPTION_ constants.
static const char* const typeNames[] = {"check", "spin", "combo", "button", "string"};

void printOption(const UciOption& o, const UciSession& u) {
    std::printf("option name %s type %s", o.name, typeNames[o.type]);
    // A button row has a null get, so it must not reach the call below.
    if (o.type != OPTION_BUTTON) {
        std::printf(" default ");
        printValue(o, o.get(u));
    }
    if (o.type == OPTION_SPIN) std::printf(" min %lld max %lld", ll(o.min), ll(o.max));
    if (o.type == OPTION_COMBO)
        for (const char* const* c = o.choices; *c; c++) std::printf(" var %s", *c);
    std::printf("\n");
}

// Appends the n characters at from to text (of size), as far as they fit.
static void append(char* text, size_t size, const char* from, size_t n) {
    const size_t have = std::strlen(text);
    // One byte stays for the terminator: with size 128, 126 characters held and 5 to add, n
    // becomes 1 and the 0 lands at index 127.
    if (have + n >= size) n = size - 1 - have;
    std::memcpy(text + have, from, n);
    text[have + n] = 0;
}

OptionRequest readOptionRequest(const char* args) {
    OptionRequest r;
    // append measures with strlen, so both texts must be terminated before its first call.
    r.name[0] = r.value[0] = 0;
    bool inName = false;
    for (const char* s = args;;) {
        while (isBlank(*s)) s++;
        if (!*s) break;
        const char* e = s;
        while (*e && !isBlank(*e)) e++;
        const size_t n = static_cast<size_t>(e - s);
        // Counts only after "name": "name Debug Log File value my log.txt" gives "Debug Log File"
        // and "my log.txt".
        if (n == 5 && !std::strncmp(s, "value", 5) && inName) {
            // The rest of the line, as it stands: a file name may hold blanks.
            while (isBlank(*e)) e++;
            const char* end = e + std::strlen(e);
            while (end > e && isBlank(end[-1])) end--;
            append(r.value, sizeof(r.value), e, static_cast<size_t>(end - e));
            break;
        }
        // Words before the first "name" are dropped; a second "name" becomes part of the option's
        // name.
        if (n == 4 && !std::strncmp(s, "name", 4) && !inName) {
            inName = true;
        } else if (inName) {
            if (r.name[0]) append(r.name, sizeof(r.name), " ", 1);
            append(r.name, sizeof(r.name), s, n);
        }
        s = e;
    }
    return r;
}

// "a, b or c": what a combo takes.
static void printChoices(const char* const* c) {
    for (int i = 0; c[i]; i++) std::printf("%s%s", i == 0 ? "" : (c[i + 1] ? ", " : " or "), c[i]);
}

void applyOption(const UciOption& o, UciSession& u, const char* value) {
    OptionValue v = numberValue(0);
    switch (o.type) {
        case OPTION_CHECK:
            if (sameName(value, "true")) {
                v.number = 1;
            } else if (!sameName(value, "false")) {
                std::printf("info string option %s wants true or false\n", o.name);
                return;
            }
            break;
        case OPTION_SPIN: {
            int64_t n;
            if (!readInt64(value, &n)) {
                std::printf("info string option %s wants a number\n", o.name);
                return;
            }
            // Out of range is clamped, not refused: Threads 0 becomes 1.
            v.number = n < o.min ? o.min : (n > o.max ? o.max : n);
            break;
        }
        case OPTION_COMBO: {
            int i = 0;
            while (o.choices[i] && !sameName(value, o.choices[i])) i++;
            if (!o.choices[i]) {
                std::printf("info string option %s wants ", o.name);
                printChoices(o.choices);
                std::printf("\n");
                return;
            }
            v.number = i;
            break;
        }
        case OPTION_STRING:
            v = textValue(std::strcmp(value, "<empty>") == 0 ? "" : value);
            break;
        case OPTION_BUTTON:
            break;
    }
    // The refusing setters in uci/options.cpp print their own reason, so nothing is added here.
    if (!o.set(u, v)) return;
    std::printf("info string option %s ", o.name);
    if (o.type == OPTION_BUTTON) {
        std::printf("done\n");
        return;
    }
    std::printf("set to ");
    // Read back instead of printing v, since set may store something else: an empty BookFile is
    // confirmed as kelbook.pgn.
    printValue(o, o.get(u));
    std::printf("\n");
}

}  // namespace kelvaris
