#include "book/pgn.h"

#include <climits>
#include <cstring>

#include "platform/input.h"

namespace kelvaris {

constexpr int END_OF_FILE = -1;

void pgnStart(PgnReader& r, FILE* f) {
    r.f = f;
    r.pos = r.len = 0;
    r.ended = false;
    r.before = '\n';  // the file begins a line
    r.beforeInSymbol = false;
    r.depth = 0;
    r.text[0] = 0;
    r.cut = false;
    r.tagName[0] = 0;
    r.tagValue[0] = 0;
}

// Lines end in "\n", "\r\n" or, from old Macs, "\r".
static bool isLineEnd(int c) { return c == '\n' || c == '\r'; }

// Classes of characters, one table each: a scan over the file runs through
// the buffer until a character of its table.
struct CharSet {
    bool has[256];
    explicit constexpr CharSet(const char* chars) : has() {
        for (int i = 0; chars[i]; i++) has[static_cast<unsigned char>(chars[i])] = true;
    }
    constexpr CharSet(const CharSet& a, const CharSet& b) : has() {
        for (int c = 0; c < 256; c++) has[c] = a.has[c] || b.has[c];
    }
};

// What a symbol may begin with, and what it may hold; a "-" may begin one
// too, for the null move "--" that some tools write.
constexpr CharSet symbolStart("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-");
constexpr CharSet symbolChar(symbolStart, CharSet("_+#=:/"));
constexpr CharSet digitChar("0123456789");
static bool isSymbolStart(int c) { return c >= 0 && symbolStart.has[c]; }
static bool isSymbolChar(int c) { return c >= 0 && symbolChar.has[c]; }

// Where the scans stop. Between tokens: what opens a comment, a variation,
// an annotation or a tag pair, a marker, and the start of every symbol.
constexpr CharSet tokenStops(CharSet("{;%()[$*"), symbolStart);
// After a game's last kept move: the same, but of the symbols only the
// first characters of the results.
constexpr CharSet markerStops("{;%()[$*01");
// Inside a variation nothing counts but the comments, which may hold
// parentheses, the variations in it, and a tag pair, which ends it.
constexpr CharSet variationStops("{;%()[");
// The rest of a tag value too long to keep, and the rest of its pair.
constexpr CharSet tagValueStops("\"\\\r\n");
constexpr CharSet tagEndStops("]\r\n");

static bool symbolGoesOn(const PgnReader& r, size_t i);

// The next piece of the file into the buffer; false at its end. Between two
// pieces the reader listens to the engine's input: "quit" or its end ends
// the file here, so that a large book never keeps the engine deaf.
static bool refill(PgnReader& r) {
    if (r.ended) return false;
    if (r.len > 0) {
        r.beforeInSymbol = symbolGoesOn(r, r.len);
        r.before = r.buf[r.len - 1];
    }
    r.pos = r.len = 0;
    if (inputEnding()) {
        r.ended = true;
        return false;
    }
    // A directory or an unreadable file reads as an empty one.
    r.len = std::fread(r.buf, 1, sizeof(r.buf), r.f);
    // No text file holds a NUL byte: the rest is not PGN.
    if (const void* nul = std::memchr(r.buf, 0, r.len)) {
        r.len = static_cast<size_t>(static_cast<const char*>(nul) - r.buf);
        r.ended = true;
    }
    if (r.len == 0) r.ended = true;
    return r.len > 0;
}

static inline int getChar(PgnReader& r) {
    if (r.pos == r.len && !refill(r)) return END_OF_FILE;
    return static_cast<unsigned char>(r.buf[r.pos++]);
}

// Puts back the character just read (never the end of the file).
static void ungetChar(PgnReader& r, int c) {
    if (c != END_OF_FILE) r.pos--;
}

// The next character begins a line.
static bool atLineStart(const PgnReader& r) { return isLineEnd(r.pos > 0 ? r.buf[r.pos - 1] : r.before); }

// The character at i of the buffer goes on a symbol begun before it: a
// symbol is a run of symbol characters from one that may begin it.
static bool symbolGoesOn(const PgnReader& r, size_t i) {
    for (; i > 0; i--) {
        const int p = static_cast<unsigned char>(r.buf[i - 1]);
        if (!isSymbolChar(p)) return false;
        if (isSymbolStart(p)) return true;
    }
    return r.beforeInSymbol;
}

// Past every character not in stops, a buffer at a time, to the next one
// that is (not read); false at the end of the file.
static bool scanTo(PgnReader& r, const CharSet& stops) {
    for (;;) {
        if (r.pos == r.len && !refill(r)) return false;
        const char* p = r.buf + r.pos;
        const char* const end = r.buf + r.len;
        while (p < end && !stops.has[static_cast<unsigned char>(*p)]) p++;
        r.pos = static_cast<size_t>(p - r.buf);
        if (p < end) return true;
    }
}

// Past every character of the set, to the first that is not (not read);
// true when there was any.
static bool passAll(PgnReader& r, const CharSet& set) {
    bool passed = false;
    for (;;) {
        if (r.pos == r.len && !refill(r)) return passed;
        const char* p = r.buf + r.pos;
        const char* const end = r.buf + r.len;
        while (p < end && set.has[static_cast<unsigned char>(*p)]) p++;
        passed = passed || p != r.buf + r.pos;
        r.pos = static_cast<size_t>(p - r.buf);
        if (p < end) return passed;
    }
}

// Past the next c in the file, or to its end.
static void skipPast(PgnReader& r, char c) {
    for (;;) {
        if (r.pos == r.len && !refill(r)) return;
        const char* at = static_cast<const char*>(std::memchr(r.buf + r.pos, c, r.len - r.pos));
        if (at) {
            r.pos = static_cast<size_t>(at - r.buf) + 1;
            return;
        }
        r.pos = r.len;
    }
}

static void skipComment(PgnReader& r) { skipPast(r, '}'); }

// To the end of the line: its line end is read too.
static void skipLine(PgnReader& r) {
    for (;;) {
        if (r.pos == r.len && !refill(r)) return;
        const char* from = r.buf + r.pos;
        const size_t n = r.len - r.pos;
        const char* lf = static_cast<const char*>(std::memchr(from, '\n', n));
        const char* cr = static_cast<const char*>(std::memchr(from, '\r', lf ? static_cast<size_t>(lf - from) : n));
        const char* end = cr ? cr : lf;
        if (end) {
            r.pos = static_cast<size_t>(end - r.buf) + 1;
            return;
        }
        r.pos = r.len;
    }
}

// Reads a symbol whose first character c has been read into text, cut to
// fit (r.cut); true when it is all digits (a move number).
static bool readSymbol(PgnReader& r, int c) {
    size_t n = 0;
    bool digits = true;
    for (;;) {
        r.text[n++] = static_cast<char>(c);
        digits = digits && c >= '0' && c <= '9';
        if (n + 1 == PGN_TOKEN_SIZE) break;
        if (r.pos == r.len && !refill(r)) break;
        c = static_cast<unsigned char>(r.buf[r.pos]);
        if (!isSymbolChar(c)) break;
        r.pos++;
    }
    r.text[n] = 0;
    // Whatever follows does not fit: passed over, the symbol is cut.
    r.cut = n + 1 == PGN_TOKEN_SIZE && passAll(r, symbolChar);
    return digits;
}

// The rest of a tag pair after its "[". Tag values may hold spaces and the
// escapes \" and \\; a pair ends at its "]" or, if that is missing, at the
// end of its line.
static void readTag(PgnReader& r) {
    size_t n = 0;
    int c = getChar(r);
    while (c == ' ' || c == '\t') c = getChar(r);
    while (isSymbolChar(c)) {
        if (n + 1 < PGN_TAG_NAME_SIZE) {
            r.tagName[n++] = static_cast<char>(c);
        } else {
            ungetChar(r, c);
            passAll(r, symbolChar);
        }
        c = getChar(r);
    }
    r.tagName[n] = 0;
    n = 0;
    while (c == ' ' || c == '\t') c = getChar(r);
    if (c == '"') {
        for (c = getChar(r); c != '"' && !isLineEnd(c) && c != END_OF_FILE; c = getChar(r)) {
            if (c == '\\') {
                c = getChar(r);
                if (isLineEnd(c) || c == END_OF_FILE) break;
            }
            if (n + 1 < PGN_TOKEN_SIZE)
                r.tagValue[n++] = static_cast<char>(c);
            else
                scanTo(r, tagValueStops);  // a value too long to keep
        }
        if (c == '"') c = getChar(r);
    }
    r.tagValue[n] = 0;
    if (c != ']' && !isLineEnd(c) && c != END_OF_FILE && scanTo(r, tagEndStops)) r.pos++;
}

static bool isResultText(const char* t) {
    return !std::strcmp(t, "1-0") || !std::strcmp(t, "0-1") || !std::strcmp(t, "1/2-1/2");
}

// Passes over the variations now open, to the character after the last
// ")", or to a tag pair (left to be read).
static void passVariations(PgnReader& r) {
    while (r.depth > 0 && scanTo(r, variationStops)) {
        const int c = static_cast<unsigned char>(r.buf[r.pos]);
        if (c == '[') return;
        const bool lineStart = atLineStart(r);
        r.pos++;
        if (c == '{')
            skipComment(r);
        else if (c == ';' || (c == '%' && lineStart))
            skipLine(r);
        else if (c == '(')
            r.depth += r.depth < INT_MAX;
        else if (c == ')')
            r.depth--;
    }
}

// Acts on c, just read, if it opens a comment, a variation or an annotation
// or closes a variation; false for any other character.
static bool passNonToken(PgnReader& r, int c, bool lineStart) {
    if (c == '{') {
        skipComment(r);
    } else if (c == ';' || (c == '%' && lineStart)) {
        skipLine(r);
    } else if (c == '(') {
        if (r.depth < INT_MAX) r.depth++;
        passVariations(r);
    } else if (c == ')') {
        if (r.depth > 0) r.depth--;
    } else if (c == '$') {
        passAll(r, digitChar);
    } else {
        return false;
    }
    return true;
}

int nextToken(PgnReader& r) {
    for (;;) {
        // Anything else separates tokens.
        if (!scanTo(r, tokenStops)) return PGN_END;
        const bool lineStart = atLineStart(r);
        const int c = getChar(r);
        if (passNonToken(r, c, lineStart)) continue;
        if (c == '[') {
            // A tag pair is never inside move text: a variation left open
            // before it ends with its game.
            r.depth = 0;
            readTag(r);
            return PGN_TAG;
        }
        if (c == '*') {
            if (r.depth == 0) return PGN_RESULT;
            continue;
        }
        if (c == '%') continue;  // not at a line start: no comment
        const bool number = readSymbol(r, c);
        if (r.depth > 0) continue;
        if (number) return PGN_NUMBER;
        if (!r.cut && (r.text[0] == '0' || r.text[0] == '1') && isResultText(r.text)) return PGN_RESULT;
        return PGN_MOVE;
    }
}

int nextMarker(PgnReader& r) {
    for (;;) {
        // Moves and numbers are passed over a buffer at a time.
        if (!scanTo(r, markerStops)) return PGN_END;
        const int c = static_cast<unsigned char>(r.buf[r.pos]);
        // A 0 or 1 inside a symbol, or in a variation, begins no result.
        if ((c == '0' || c == '1') && (r.depth > 0 || symbolGoesOn(r, r.pos))) {
            r.pos++;
            continue;
        }
        if (c == '0' || c == '1' || c == '[' || c == '*') {
            const int t = nextToken(r);
            if (t != PGN_MOVE && t != PGN_NUMBER) return t;
            continue;
        }
        const bool lineStart = atLineStart(r);
        r.pos++;
        passNonToken(r, c, lineStart);
    }
}

}  // namespace kelvaris
