#include "frontend/book.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/game.h"
#include "frontend/loop.h"
#include "frontend/notation.h"
#include "movegen/generate.h"

namespace kelvaris {

Move bkmove[BOOK_GAMES * BOOK_PLIES];
int bkflag[BOOK_GAMES];
int bkcount[2];
int book;

static_assert(sizeof(bkmove) / sizeof(bkmove[0]) == 32768, "1024 games of 32 plies");

Move bookSlot(int g, int s) { return s >= 0 && s < BOOK_PLIES ? bkmove[g * BOOK_PLIES + s] : 0; }

// ---- Reading PGN ----------------------------------------------------------
//
// The file is streamed through one fixed buffer, a character at a time, so
// lines may be of any length and tokens may be split anywhere by the reads.
// Tokens are cut to fit their buffers; a cut move is no move.

constexpr size_t READ_SIZE = 4096;
constexpr size_t TOKEN_SIZE = 64;
constexpr size_t TAG_NAME_SIZE = 32;
constexpr int END_OF_FILE = -1;

static char readBuf[READ_SIZE];

enum PgnToken : int {
    PGN_END,     // end of the file
    PGN_TAG,     // a tag pair: tagName, tagValue
    PGN_NUMBER,  // a move number
    PGN_MOVE,    // a move of the main line: text (cut when it did not fit)
    PGN_RESULT,  // a termination marker of the main line
};

struct PgnReader {
    FILE* f;
    size_t pos, len;
    bool ended;
    int back;         // a character read one too far, or END_OF_FILE for none
    bool lineStart;   // the next character begins a line
    bool backLineStart;
    int depth;        // variations open around the next character
    char text[TOKEN_SIZE];
    bool cut;
    char tagName[TAG_NAME_SIZE];
    char tagValue[TOKEN_SIZE];
};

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
            r.len = std::fread(readBuf, 1, READ_SIZE, r.f);
            r.pos = 0;
            if (r.len == 0) return END_OF_FILE;
        }
        c = static_cast<unsigned char>(readBuf[r.pos++]);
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
        if (n + 1 < TOKEN_SIZE)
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
        if (n + 1 < TAG_NAME_SIZE) r.tagName[n++] = static_cast<char>(c);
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
            if (n + 1 < TOKEN_SIZE) r.tagValue[n++] = static_cast<char>(c);
        }
        if (c == '"') c = getChar(r);
    }
    r.tagValue[n] = 0;
    while (c != ']' && !isLineEnd(c) && c != END_OF_FILE) c = getChar(r);
}

static bool isResultText(const char* t) {
    return !std::strcmp(t, "1-0") || !std::strcmp(t, "0-1") || !std::strcmp(t, "1/2-1/2");
}

// The next token that matters to the book. Comments ("{...}", ";" to the end
// of the line, "%" lines), annotations ("$1", "!?"), move-number dots and
// everything inside variations are passed over here.
static int nextToken(PgnReader& r) {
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

// ---- Learning the games ---------------------------------------------------

// The engine's own games carry its name in a tag, as the GUI writes the name
// the engine announced ("Kelvaris 5.3.2 QZ"). The first seven letters decide.
static const char OWN_NAME[] = "Kelvari";

// The tags of the Seven Tag Roster: one of them twice in one tag section
// means that the game before had no move text at all.
static const char* const ROSTER[] = {"Event", "Site", "Date", "Round", "White", "Black", "Result"};

struct GameState {
    bool moveText;  // its move text has begun
    bool learning;  // its first move has been read: it has slot g
    bool failed;    // a move could not be read (or the game starts elsewhere); the rest is passed over
    int ply;
    unsigned roster;
};

static void learnMove(GameState& s, int g, PgnReader& r) {
    if (!s.learning) {
        s.learning = true;
        _parse_fen(sfen);
    }
    if (s.failed || s.ply >= BOOK_PLIES) return;
    const int m = r.cut ? -1 : parseMove(r.text, onmove, 0);
    if (m == 0 || m == -1) {
        // An illegal move is worth telling: that game of the file is broken.
        // A text that is no move at all says nothing.
        if (m == 0) std::fprintf(stderr, "Illegal move: %s\n", r.text);
        s.failed = true;
        return;
    }
    bkmove[g * BOOK_PLIES + s.ply++] = static_cast<Move>(m);
    // Played as a game move but not judged: a stored game that mates or
    // repeats within its first moves must send no result to the interface.
    playMove(static_cast<Move>(m));
}

// Closes game g; returns the next free slot. A game without moves takes no
// slot, and whatever its tags said does not carry over.
static int endGame(GameState& s, int g) {
    const bool learnt = s.learning;
    if (learnt) {
        if (s.ply < BOOK_PLIES) bkmove[g * BOOK_PLIES + s.ply] = 0;
        // A game whose moves could not all be read is never offered.
        if (s.failed || s.ply == 0) bkflag[g] = BOOK_UNUSED;
        if (bkflag[g] == WHITE || bkflag[g] == BLACK) bkcount[bkflag[g]]++;
    } else {
        bkflag[g] = BOOK_UNUSED;
    }
    s = GameState{};
    return learnt ? g + 1 : g;
}

static void readTagPair(GameState& s, int g, const PgnReader& r) {
    if (std::strncmp(r.tagValue, OWN_NAME, sizeof(OWN_NAME) - 1) == 0)
        bkflag[g] = std::strncmp(r.tagName, "Black", 5) == 0 ? BLACK : WHITE;
    // A game set up from a position is no opening from the start.
    if (!std::strcmp(r.tagName, "FEN")) s.failed = true;
    for (unsigned i = 0; i < sizeof(ROSTER) / sizeof(ROSTER[0]); i++)
        if (!std::strcmp(r.tagName, ROSTER[i])) s.roster |= 1u << i;
}

static bool repeatsRosterTag(const GameState& s, const PgnReader& r) {
    for (unsigned i = 0; i < sizeof(ROSTER) / sizeof(ROSTER[0]); i++)
        if (!std::strcmp(r.tagName, ROSTER[i])) return (s.roster >> i) & 1;
    return false;
}

// A game is its tag section and its move text up to a termination marker,
// the next tag section or the end of the file; up to 16 full moves are kept.
static void learnFile(FILE* f) {
    PgnReader r{};
    r.f = f;
    r.back = END_OF_FILE;
    r.lineStart = true;
    GameState s{};
    int g = 0;
    while (g < BOOK_GAMES) {
        switch (nextToken(r)) {
            case PGN_END:
                endGame(s, g);
                return;
            case PGN_TAG:
                if (s.moveText || repeatsRosterTag(s, r)) {
                    g = endGame(s, g);
                    if (g == BOOK_GAMES) return;
                }
                readTagPair(s, g, r);
                break;
            case PGN_NUMBER:
                s.moveText = true;
                break;
            case PGN_MOVE:
                s.moveText = true;
                learnMove(s, g, r);
                break;
            case PGN_RESULT:
                g = endGame(s, g);
                break;
        }
    }
}

void _readbook(const char* name) {
    FILE* f = std::fopen(name, "r");
    bkcount[0] = bkcount[1] = 0;
    for (int g = 0; g < BOOK_GAMES; g++) bkflag[g] = BOOK_UNUSED;
    // The replayed games are not followed by the tracker.
    book = 0;
    if (f) {
        learnFile(f);
        std::fclose(f);
    }
    _parse_fen(sfen);
    book = bkcount[0] > 0 || bkcount[1] > 0 ? 1 : 0;
    engine = 1;
    sd = 32;
}

void bookTrack(Move m) {
    const int p = (count & PLY_MASK) - 1;
    for (int g = 0; g < BOOK_GAMES; g++) {
        const int f = bkflag[g];
        if (f != WHITE && f != BLACK) continue;
        if (bookSlot(g, p) != m || bookSlot(g, p + 1) == 0) {
            bkcount[f]--;
            bkflag[g] = BOOK_UNUSED;
        }
    }
}

Move bookProbe(int side) {
    if (bkcount[side] == 0) {
        book = 0;
        return 0;
    }
    const int k = std::rand() % bkcount[side];
    int seen = 0;
    Move m = 0;
    for (int g = 0; g < BOOK_GAMES; g++) {
        if (bkflag[g] != side) continue;
        if (seen++ == k) {
            m = bookSlot(g, count & PLY_MASK);
            break;
        }
    }
    // Play it only if it is a legal move of the side on move here.
    if (isLegalMove(m, side)) return m;
    book = 0;
    return 0;
}

}  // namespace kelvaris
