#include "book/pgn.h"

#include <climits>
#include <cstring>

namespace kelvaris {

constexpr int END_OF_FILE = -1;

void pgnStart(PgnReader& r, FILE* f) {
    r.f = f;
    r.pos = r.len = 0;
    r.ended = false;
    r.back = END_OF_FILE;
    r.lineStart = true;
    r.backLineStart = true;
    r.depth = 0;
    r.text[0] = 0;
    r.cut = false;
    r.tagName[0] = 0;
    r.tagValue[0] = 0;
}

// Lines end in "\n", "\r\n" or, from old Macs, "\r".
static bool isLineEnd(int c) { return c == '\n' || c == '\r'; }

static int getChar(PgnReader& r) {
    int c;
    if (r.ended) return END_OF_FILE;
    if (r.back != END_OF_FILE) {
        c = r.back;
        r.back = END_OF_FILE;
    } else {
        if (r.pos == r.len) {
            // A directory or an unreadable file reads as an empty one.
            r.len = std::fread(r.buf, 1, sizeof(r.buf), r.f);
            r.pos = 0;
            if (r.len == 0) return END_OF_FILE;
        }
        c = static_cast<unsigned char>(r.buf[r.pos++]);
        // No text file holds a NUL byte: the rest is not PGN.
        if (c == 0) {
            r.ended = true;
            return END_OF_FILE;
        }
    }
    r.backLineStart = r.lineStart;
    r.lineStart = isLineEnd(c);
    return c;
}

static void ungetChar(PgnReader& r, int c) {
    r.back = c;
    r.lineStart = r.backLineStart;
}

// A "-" may begin a symbol too, for the null move "--" that some tools write.
static bool isSymbolStart(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}
static bool isSymbolChar(int c) {
    return isSymbolStart(c) || c == '_' || c == '+' || c == '#' || c == '=' || c == ':' || c == '/';
}

static void skipComment(PgnReader& r) {
    int c;
    do c = getChar(r);
    while (c != '}' && c != END_OF_FILE);
}

static void skipLine(PgnReader& r) {
    int c;
    do c = getChar(r);
    while (!isLineEnd(c) && c != END_OF_FILE);
}

// Reads a symbol whose first character is c into text; true if it fitted.
static bool readSymbol(PgnReader& r, int c) {
    size_t n = 0;
    bool fits = true;
    while (isSymbolChar(c)) {
        if (n + 1 < PGN_TOKEN_SIZE)
            r.text[n++] = static_cast<char>(c);
        else
            fits = false;
        c = getChar(r);
    }
    r.text[n] = 0;
    ungetChar(r, c);
    return fits;
}

// The rest of a tag pair after its "[". Tag values may hold spaces and the
// escapes \" and \\; a pair ends at its "]" or, if that is missing, at the
// end of its line.
static void readTag(PgnReader& r) {
    size_t n = 0;
    int c = getChar(r);
    while (c == ' ' || c == '\t') c = getChar(r);
    while (isSymbolChar(c)) {
        if (n + 1 < PGN_TAG_NAME_SIZE) r.tagName[n++] = static_cast<char>(c);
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
            if (n + 1 < PGN_TOKEN_SIZE) r.tagValue[n++] = static_cast<char>(c);
        }
        if (c == '"') c = getChar(r);
    }
    r.tagValue[n] = 0;
    while (c != ']' && !isLineEnd(c) && c != END_OF_FILE) c = getChar(r);
}

static bool isResultText(const char* t) {
    return !std::strcmp(t, "1-0") || !std::strcmp(t, "0-1") || !std::strcmp(t, "1/2-1/2");
}

int nextToken(PgnReader& r) {
    for (;;) {
        const bool lineStart = r.lineStart;
        int c = getChar(r);
        if (c == END_OF_FILE) return PGN_END;
        if (c == '{') {
            skipComment(r);
        } else if (c == ';' || (c == '%' && lineStart)) {
            skipLine(r);
        } else if (c == '(') {
            if (r.depth < INT_MAX) r.depth++;
        } else if (c == ')') {
            if (r.depth > 0) r.depth--;
        } else if (c == '[') {
            // A tag pair is never inside move text: a variation left open
            // before it ends with its game.
            r.depth = 0;
            readTag(r);
            return PGN_TAG;
        } else if (c == '$') {
            do c = getChar(r);
            while (c >= '0' && c <= '9');
            ungetChar(r, c);
        } else if (c == '*') {
            if (r.depth == 0) return PGN_RESULT;
        } else if (isSymbolStart(c)) {
            r.cut = !readSymbol(r, c);
            if (r.depth > 0) continue;
            if (std::strspn(r.text, "0123456789") == std::strlen(r.text)) return PGN_NUMBER;
            if (!r.cut && isResultText(r.text)) return PGN_RESULT;
            return PGN_MOVE;
        }
        // Anything else separates tokens.
    }
}


}  // namespace kelvaris
