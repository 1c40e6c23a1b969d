#include "book/book.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/pgn.h"
#include "game/notation.h"
#include "game/record.h"
#include "movegen/generate.h"
#include "platform/file.h"

namespace kelvaris {

static_assert(sizeof(Book::bkmove) / sizeof(Book::bkmove[0]) == 32768, "1024 games of 32 plies");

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

// What learning needs besides the reader: the book it fills, the board the
// games are replayed on and the ordering memory their moves age.
struct Learner {
    Book& book;
    Position& board;
    Ordering& ordering;
    PgnReader& reader;
};

static void learnMove(GameState& s, int g, Learner& l) {
    PgnReader& r = l.reader;
    if (!s.learning) {
        s.learning = true;
        _parse_fen(l.board, sfen);
    }
    if (s.failed || s.ply >= BOOK_PLIES) return;
    const int m = r.cut ? -1 : parseMove(l.board, r.text, l.board.onmove, 0);
    if (m == 0 || m == -1) {
        // An illegal move is worth telling: that game of the file is broken.
        // A text that is no move at all says nothing.
        if (m == 0) std::fprintf(stderr, "Illegal move: %s\n", r.text);
        s.failed = true;
        return;
    }
    l.book.bkmove[g * BOOK_PLIES + s.ply++] = static_cast<Move>(m);
    // Played as a game move but not judged: a stored game that mates or
    // repeats within its first moves must send no result to the interface.
    playMove(l.board, static_cast<Move>(m));
    ageOrdering(l.ordering);
}

// Closes game g; returns the next free slot. A game without moves takes no
// slot, and whatever its tags said does not carry over.
static int endGame(GameState& s, int g, Book& b) {
    BookState& f = b.fresh;
    const bool learnt = s.learning;
    if (learnt) {
        if (s.ply < BOOK_PLIES) b.bkmove[g * BOOK_PLIES + s.ply] = 0;
        // A game whose moves could not all be read is never offered.
        if (s.failed || s.ply == 0) f.bkflag[g] = BOOK_UNUSED;
        if (f.bkflag[g] == WHITE || f.bkflag[g] == BLACK) f.bkcount[f.bkflag[g]]++;
    } else {
        f.bkflag[g] = BOOK_UNUSED;
    }
    s = GameState{};
    return learnt ? g + 1 : g;
}

static void readTagPair(GameState& s, int g, const PgnReader& r, BookState& f) {
    if (std::strncmp(r.tagValue, OWN_NAME, sizeof(OWN_NAME) - 1) == 0)
        f.bkflag[g] = std::strncmp(r.tagName, "Black", 5) == 0 ? BLACK : WHITE;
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
static void learnFile(Learner& l) {
    PgnReader& r = l.reader;
    GameState s{};
    int g = 0;
    while (g < BOOK_GAMES) {
        // Once a game has all the book keeps of it, the rest of its move
        // text is passed over up to its end, however long it runs.
        const bool done = s.learning && (s.failed || s.ply >= BOOK_PLIES);
        switch (done ? nextMarker(r) : nextToken(r)) {
            case PGN_END:
                endGame(s, g, l.book);
                return;
            case PGN_TAG:
                if (s.moveText || repeatsRosterTag(s, r)) {
                    g = endGame(s, g, l.book);
                    if (g == BOOK_GAMES) return;
                }
                readTagPair(s, g, r, l.book.fresh);
                break;
            case PGN_NUMBER:
                s.moveText = true;
                break;
            case PGN_MOVE:
                s.moveText = true;
                learnMove(s, g, l);
                break;
            case PGN_RESULT:
                g = endGame(s, g, l.book);
                break;
        }
    }
}

void _readbook(Book& b, Position& scratch, Ordering& ordering, const char* name) {
    BookState& f = b.fresh;
    f.bkcount[0] = f.bkcount[1] = 0;
    for (int g = 0; g < BOOK_GAMES; g++) f.bkflag[g] = BOOK_UNUSED;
    if (FILE* file = openRegularFile(name)) {
        static PgnReader reader;
        Learner l{b, scratch, ordering, reader};
        pgnStart(l.reader, file);
        learnFile(l);
        std::fclose(file);
    }
    f.book = f.bkcount[0] > 0 || f.bkcount[1] > 0 ? 1 : 0;
}

Move bookSlot(const Book& b, int g, int s) { return s >= 0 && s < BOOK_PLIES ? b.bkmove[g * BOOK_PLIES + s] : 0; }

void bookTrack(BookState& s, const Book& b, Move m, int ply) {
    for (int g = 0; g < BOOK_GAMES; g++) {
        const int f = s.bkflag[g];
        if (f != WHITE && f != BLACK) continue;
        if (bookSlot(b, g, ply) != m || bookSlot(b, g, ply + 1) == 0) {
            s.bkcount[f]--;
            s.bkflag[g] = BOOK_UNUSED;
        }
    }
}

Move bookProbe(BookState& s, const Book& b, Position& p, int side) {
    if (s.bkcount[side] == 0) {
        s.book = 0;
        return 0;
    }
    const int k = std::rand() % s.bkcount[side];
    int seen = 0;
    Move m = 0;
    for (int g = 0; g < BOOK_GAMES; g++) {
        if (s.bkflag[g] != side) continue;
        if (seen++ == k) {
            m = bookSlot(b, g, plyIndex(p));
            break;
        }
    }
    // Play it only if it is a legal move of the side on move here.
    if (isLegalMove(p, m, side)) return m;
    s.book = 0;
    return 0;
}

}  // namespace kelvaris
