#include "frontend/uci.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/position.h"
#include "eval/eval.h"
#include "frontend/book.h"
#include "frontend/game.h"
#include "frontend/notation.h"
#include "platform/input.h"
#include "platform/clock.h"
#include "frontend/protocol.h"
#include "movegen/generate.h"
#include "search/iterate.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/search.h"
#include "search/tt.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace kelvaris {

int ownBook = 1;
int uciPonder = 0;
constexpr int DEFAULT_OVERHEAD = 50;
constexpr int MAX_OVERHEAD = 5000;
int moveOverhead = DEFAULT_OVERHEAD;

// Scores this far from infinity are mates (the search is at most 63 plies deep).
constexpr int MATE_BOUND = INF - 64;

// ---------------------------------------------------------------- words

static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Cuts the next word out of *p in place; nullptr when none is left.
static char* nextWord(char** p) {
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

// Option names and values are compared without regard to case.
static bool sameName(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// Reads a whole number; false leaves *out as it was.
static bool readNumber(const char* w, long long* out) {
    if (!w) return false;
    char* end;
    const long long v = std::strtoll(w, &end, 10);
    if (end == w || *end) return false;
    *out = v;
    return true;
}

bool isUciLine(const char* line) {
    while (isBlank(*line)) line++;
    if (std::strncmp(line, "uci", 3) != 0) return false;
    for (line += 3; *line; line++)
        if (!isBlank(*line)) return false;
    return true;
}

// ---------------------------------------------------------------- input

enum LineRead { LINE_OK, LINE_TOO_LONG, LINE_EOF };

static char line[UCI_LINE_SIZE];     // the command being carried out
static char pending[UCI_LINE_SIZE];  // read during a search, carried out after it

// Standard input is read in blocks here: byte by byte, as the C library
// reads an unbuffered stream, a 1,500-character line cost more than a
// millisecond of system calls.
static char inbuf[UCI_LINE_SIZE];
static size_t inHead, inTail;  // the bytes read and not yet taken
static bool inEnd;             // standard input is closed

static void fillInput() {
    inHead = inTail = 0;
    for (;;) {
#if defined(_WIN32)
        const int n = _read(0, inbuf, sizeof(inbuf));
#else
        const ssize_t n = read(0, inbuf, sizeof(inbuf));
        if (n < 0 && errno == EINTR) continue;
#endif
        if (n <= 0)
            inEnd = true;
        else
            inTail = static_cast<size_t>(n);
        return;
    }
}

// A whole line (or the end of input) is there to be read without waiting.
static bool inputWaiting() {
    return inEnd || std::memchr(inbuf + inHead, '\n', inTail - inHead) != nullptr || bioskey();
}

// One line of standard input, without its line end. A line that does not
// fit is read to its end and refused: its rest must never be taken for a
// command of its own.
static int readUciLine(char* buf) {
    size_t n = 0;
    bool tooLong = false;
    for (;;) {
        if (inHead == inTail) {
            if (!inEnd) {
                fillInput();
                continue;
            }
            if (n == 0 && !tooLong) {
                buf[0] = 0;
                return LINE_EOF;
            }
            break;  // a last line without its line end
        }
        const char c = inbuf[inHead++];
        if (c == '\n') break;
        if (n < static_cast<size_t>(UCI_LINE_SIZE - 2))
            buf[n++] = c;
        else
            tooLong = true;
    }
    buf[n] = 0;
    if (tooLong) {
        buf[0] = 0;
        std::printf("info string line longer than %d characters refused\n", UCI_LINE_SIZE - 2);
        return LINE_TOO_LONG;
    }
    return LINE_OK;
}

enum UciCommand {
    CMD_NONE,
    CMD_UCI,
    CMD_DEBUG,
    CMD_ISREADY,
    CMD_SETOPTION,
    CMD_REGISTER,
    CMD_UCINEWGAME,
    CMD_POSITION,
    CMD_GO,
    CMD_STOP,
    CMD_PONDERHIT,
    CMD_QUIT,
};

// The first known command word of the line and the text after it. Unknown
// words before it are skipped, as the protocol asks; the line is not changed.
static UciCommand commandOf(char* text, char** args) {
    static const char* const words[] = {"uci",      "debug", "isready", "setoption", "register", "ucinewgame",
                                        "position", "go",    "stop",    "ponderhit", "quit"};
    static const UciCommand codes[] = {CMD_UCI,      CMD_DEBUG, CMD_ISREADY, CMD_SETOPTION,  CMD_REGISTER, CMD_UCINEWGAME,
                                       CMD_POSITION, CMD_GO,    CMD_STOP,    CMD_PONDERHIT, CMD_QUIT};
    char* s = text;
    for (;;) {
        while (isBlank(*s)) s++;
        if (!*s) return CMD_NONE;
        char* e = s;
        while (*e && !isBlank(*e)) e++;
        const size_t n = static_cast<size_t>(e - s);
        for (size_t i = 0; i < sizeof(words) / sizeof(words[0]); i++) {
            if (std::strlen(words[i]) == n && std::strncmp(s, words[i], n) == 0) {
                *args = e;
                return codes[i];
            }
        }
        s = e;
    }
}

// ---------------------------------------------------------------- options

static void answerUci() {
    std::printf("id name %s\n", engineName);
    std::printf("id author the kelvaris developers\n");
    std::printf("option name Ponder type check default false\n");
    std::printf("option name OwnBook type check default true\n");
    std::printf("option name Move Overhead type spin default %d min 0 max %d\n", DEFAULT_OVERHEAD, MAX_OVERHEAD);
    std::printf("uciok\n");
}

// "setoption name <id> [value <x>]"; the name may hold blanks and is read
// without regard to case.
static void setOption(char* args) {
    char name[128] = "", setting[128] = "";
    char* target = nullptr;
    for (char* w; (w = nextWord(&args));) {
        if (!std::strcmp(w, "name")) {
            target = name;
        } else if (!std::strcmp(w, "value")) {
            target = setting;
        } else if (target) {
            const size_t have = std::strlen(target);
            if (have + std::strlen(w) + 2 > sizeof(name)) continue;
            if (have) std::strcat(target, " ");
            std::strcat(target, w);
        }
    }
    auto check = [&](int* flag) {
        if (sameName(setting, "true"))
            *flag = 1;
        else if (sameName(setting, "false"))
            *flag = 0;
        else
            std::printf("info string option %s wants true or false\n", name);
    };
    if (sameName(name, "Ponder")) {
        check(&uciPonder);
    } else if (sameName(name, "OwnBook")) {
        check(&ownBook);
    } else if (sameName(name, "Move Overhead")) {
        long long v;
        if (readNumber(setting, &v))
            moveOverhead = v < 0 ? 0 : (v > MAX_OVERHEAD ? MAX_OVERHEAD : static_cast<int>(v));
        else
            std::printf("info string option %s wants a number\n", name);
    } else {
        std::printf("info string no option %s\n", name);
    }
}

// ---------------------------------------------------------------- position

// Copies one piece of engine state into its kept copy or back from it.
template <class T, size_t N>
static void transfer(T (&live)[N], T (&kept)[N], bool save) {
    if (save)
        std::memcpy(kept, live, sizeof(live));
    else
        std::memcpy(live, kept, sizeof(live));
}
template <class T>
static void transfer(T& live, T& kept, bool save) {
    if (save)
        kept = live;
    else
        live = kept;
}

// The book as read at start-up: every game from the start position begins
// with it, since a GUI sends the whole game again and again.
static struct BookState {
    int bkflag[BOOK_GAMES], bkcount[2], book;
} freshBook;

static void transferBook(BookState& kept, bool save) {
    transfer(bkflag, kept.bkflag, save);
    transfer(bkcount, kept.bkcount, save);
    transfer(book, kept.book, save);
}

void uciStart() { transferBook(freshBook, true); }

static void restoreFreshBook() { transferBook(freshBook, false); }

// Everything a "position" line changes, kept so that a refused line
// changes nothing at all.
static struct Saved {
    u64 colorb[2], pieceb[8], hashb;
    int kingpos[2], onmove, flags, count, setupPly;
    int32_t mat;
    uint64_t mstack[1024];
    u64 hstack[1024];
    BookState book;
    Move killer[128];
    int32_t history[4096];
} saved;

static void transferPosition(bool save) {
    transfer(colorb, saved.colorb, save);
    transfer(pieceb, saved.pieceb, save);
    transfer(hashb, saved.hashb, save);
    transfer(kingpos, saved.kingpos, save);
    transfer(onmove, saved.onmove, save);
    transfer(flags, saved.flags, save);
    transfer(count, saved.count, save);
    transfer(setupPly, saved.setupPly, save);
    transfer(mat, saved.mat, save);
    transfer(mstack, saved.mstack, save);
    transfer(hstack, saved.hstack, save);
    transferBook(saved.book, save);
    transfer(killer, saved.killer, save);
    transfer(history, saved.history, save);
}

static void savePosition() { transferPosition(true); }
static void restorePosition() { transferPosition(false); }

// The position now on the board: its base ("startpos" or the FEN as set up)
// and the moves played from it, each followed by one blank. An empty base
// means no line has been applied since the start or "ucinewgame".
constexpr size_t FEN_TEXT_SIZE = 256;
static char boardBase[FEN_TEXT_SIZE];
static char boardMoves[UCI_LINE_SIZE];
static size_t boardMovesLength;
static char* moveWords[UCI_LINE_SIZE / 2];

// Of the line's moves, how many are already on the board: all the moves
// played from the same base, when the line repeats them first. -1: the line
// does not continue the board's game.
static int movesOnBoard(const char* base, char* const* words, int n) {
    if (!boardBase[0] || std::strcmp(base, boardBase) != 0) return -1;
    size_t at = 0;
    int i = 0;
    for (; i < n && at < boardMovesLength; i++) {
        const size_t len = std::strlen(words[i]);
        if (at + len >= boardMovesLength || std::strncmp(boardMoves + at, words[i], len) != 0 ||
            boardMoves[at + len] != ' ')
            return -1;
        at += len + 1;
    }
    return at == boardMovesLength ? i : -1;
}

int uciPosition(char* args) {
    char base[FEN_TEXT_SIZE];
    char* w = nextWord(&args);
    while (w && std::strcmp(w, "startpos") != 0 && std::strcmp(w, "fen") != 0) w = nextWord(&args);
    if (!w) {
        std::printf("info string position wants startpos or fen; position unchanged\n");
        return POSITION_NO_BASE;
    }
    // The FEN is the words up to "moves".
    bool fromFen = w[0] == 'f';
    if (fromFen) {
        base[0] = 0;
        bool tooLong = false;
        while ((w = nextWord(&args)) && std::strcmp(w, "moves") != 0) {
            const size_t have = std::strlen(base);
            if (have + std::strlen(w) + 2 > sizeof(base)) {
                tooLong = true;
                continue;
            }
            if (have) std::strcat(base, " ");
            std::strcat(base, w);
        }
        if (tooLong || !base[0]) {
            std::printf("info string malformed FEN: %s; position unchanged\n", base);
            return POSITION_BAD_FEN;
        }
    } else {
        std::strcpy(base, "startpos");
        while ((w = nextWord(&args)) && std::strcmp(w, "moves") != 0) {
        }
    }
    int n = 0;
    if (w)
        while ((w = nextWord(&args))) moveWords[n++] = w;

    savePosition();
    int first = movesOnBoard(base, moveWords, n);
    if (first < 0) {
        first = 0;
        const int r = _parse_fen(fromFen ? base : sfen);
        if (r != FEN_OK) {
            std::printf("info string %s FEN: %s; position unchanged\n", r == FEN_MALFORMED ? "malformed" : "unplayable",
                        base);
            return POSITION_BAD_FEN;
        }
        // Only a game from the start position can follow the book.
        if (fromFen)
            book = 0;
        else
            restoreFreshBook();
        std::strcpy(boardBase, base);
        boardMovesLength = 0;
    }
    size_t length = boardMovesLength;
    for (int i = first; i < n; i++) {
        if (gameRecordFull()) rebaseRecord();
        const size_t len = std::strlen(moveWords[i]);
        // parseMove rewrites castling texts in place; report the text as sent.
        char sent[16];
        std::snprintf(sent, sizeof(sent), "%s", moveWords[i]);
        const int m = parseMove(moveWords[i], onmove, 0);
        if (m == 0 || m == -1) {
            restorePosition();
            std::printf("info string illegal move %s (move %d of the list); position unchanged\n", sent, i + 1);
            return POSITION_ILLEGAL_MOVE;
        }
        playMove(static_cast<Move>(m));
        std::memcpy(boardMoves + length, moveWords[i], len);
        length += len;
        boardMoves[length++] = ' ';
    }
    boardMovesLength = length;
    return POSITION_SET;
}

// ---------------------------------------------------------------- search

static uint64_t goTime;       // when "go" arrived, for the reported times
static uint64_t nodeLimit;    // "go nodes", 0 none
static int mateLimit;         // "go mate", in moves, 0 none
static int analysing;         // "go infinite": the move is given on "stop" only
static int ponderSearch;      // "go ponder" not yet hit
static int stopped;           // "stop" arrived

static void printScore(int v, bool lowerBound) {
    if (v >= MATE_BOUND)
        std::printf("score mate %d", (INF - v + 1) / 2);
    else if (v <= -MATE_BOUND)
        std::printf("score mate %d", -((INF + v) / 2));
    else
        std::printf("score cp %d", v);
    // An iteration cut short has searched only some root moves.
    if (lowerBound) std::printf(" lowerbound");
}

static int reportIteration(int) {
    const uint64_t ms = getTime() - goTime;
    const uint64_t n = nodes + qnodes;
    std::printf("info depth %d ", iter);
    printScore(value[iter], sabort != 0);
    std::printf(" nodes %llu nps %llu time %llu pv", static_cast<unsigned long long>(n),
                static_cast<unsigned long long>(n * 1000 / (ms ? ms : 1)), static_cast<unsigned long long>(ms));
    for (int i = 0; i < pvlength[0]; i++) {
        std::printf(" ");
        displaym(pv[0][i]);
    }
    std::printf("\n");
    if (nodeLimit && n >= nodeLimit) return 1;
    return mateLimit > 0 && !sabort && value[iter] >= INF - (2 * mateLimit - 1);
}

// A line that arrives while the engine searches or waits to give its move.
// Returns 1 when the search (or the wait) must end; lines that need the
// search over first stay in pending.
static int lineDuringSearch() {
    char* args = nullptr;
    switch (commandOf(pending, &args)) {
        case CMD_ISREADY:
            std::printf("readyok\n");
            break;
        case CMD_UCI:
            answerUci();
            break;
        case CMD_SETOPTION:
            setOption(args);
            break;
        case CMD_STOP:
            stopped = 1;
            pending[0] = 0;
            return 1;
        case CMD_PONDERHIT:
            if (ponderSearch) {
                // The engine's clock runs from now on: the time before was
                // the opponent's.
                ponderSearch = 0;
                nostop = analysing;
                starttime = getTime();
            }
            break;
        case CMD_POSITION:
        case CMD_GO:
        case CMD_UCINEWGAME:
            // Out of turn. A search that would end by itself finishes first, as
            // a script that sends its lines at once expects; one that waits
            // for "stop" takes the line as the end of its turn. The line is
            // done after the move either way.
            return analysing || ponderSearch;
        case CMD_QUIT:
            return 1;
        default:
            break;
    }
    pending[0] = 0;
    return 0;
}

// The search's look at the input, at every poll.
static int uciInput() {
    if (nodeLimit && nodes + qnodes >= nodeLimit) return 1;
    // A line already waits for the end of the search: nothing more is read.
    if (pending[0]) return 0;
    while (inputWaiting()) {
        const int r = readUciLine(pending);
        if (r == LINE_EOF) {
            std::strcpy(pending, "quit");
            return 1;
        }
        if (r == LINE_OK && lineDuringSearch()) return 1;
        if (pending[0]) return 0;
    }
    return 0;
}

static bool mayPlay(Move m) { return isLegalMove(m, onmove) && (!rootMoveCount || isRootMove(m)); }

// The reply to expect after best: the principal variation's, else the one
// the move table holds for the position after best.
static Move expectedReply(Move best) {
    doMove(best, onmove);
    const int opp = onmove ^ 1;
    Move reply = pvlength[0] >= 2 && pv[0][0] == best ? pv[0][1] : probeMove(repetitionKey(opp));
    if (!isLegalMove(reply, opp)) reply = 0;
    undoMove(best, onmove);
    return reply;
}

static void go(char* args) {
    long long clock[2] = {-1, -1}, increment[2] = {0, 0}, movesToGo = 0, moveTime = 0, depth = 0, nodeCount = 0,
              mate = 0;
    bool infinite = false, ponderGo = false;
    rootMoveCount = 0;
    bool listing = false;
    for (char* w; (w = nextWord(&args));) {
        long long* number = nullptr;
        if (!std::strcmp(w, "wtime"))
            number = &clock[WHITE];
        else if (!std::strcmp(w, "btime"))
            number = &clock[BLACK];
        else if (!std::strcmp(w, "winc"))
            number = &increment[WHITE];
        else if (!std::strcmp(w, "binc"))
            number = &increment[BLACK];
        else if (!std::strcmp(w, "movestogo"))
            number = &movesToGo;
        else if (!std::strcmp(w, "movetime"))
            number = &moveTime;
        else if (!std::strcmp(w, "depth"))
            number = &depth;
        else if (!std::strcmp(w, "nodes"))
            number = &nodeCount;
        else if (!std::strcmp(w, "mate"))
            number = &mate;
        if (number) {
            listing = false;
            char* v = nextWord(&args);
            if (!readNumber(v, number)) std::printf("info string go %s wants a number\n", w);
            continue;
        }
        if (!std::strcmp(w, "infinite")) {
            infinite = true;
            listing = false;
        } else if (!std::strcmp(w, "ponder")) {
            ponderGo = true;
            listing = false;
        } else if (!std::strcmp(w, "searchmoves")) {
            listing = true;
        } else if (listing) {
            const int m = parseMove(w, onmove, 0);
            if (m == 0 || m == -1)
                std::printf("info string searchmoves: %s is no legal move here\n", w);
            else if (rootMoveCount < MAX_ROOT_MOVES)
                rootMoves[rootMoveCount++] = static_cast<Move>(m);
        }
    }

    goTime = getTime();
    newSearch();
    const int side = onmove;
    if (moveTime > 0)
        setMoveTimeBudget(moveTime, moveOverhead);
    else if (clock[side] >= 0)
        setClockBudget(clock[side], increment[side], static_cast<int>(movesToGo), moveOverhead);
    else
        setNoBudget();
    starttime = getTime();
    std::srand(static_cast<unsigned>(starttime));
    nodeLimit = nodeCount > 0 ? static_cast<uint64_t>(nodeCount) : 0;
    mateLimit = mate > 0 && mate < 32 ? static_cast<int>(mate) : 0;
    analysing = infinite;
    ponderSearch = ponderGo;
    stopped = 0;
    nostop = infinite || ponderGo;

    const u64 ch = checkersOf(side);
    Move best = 0, reply = 0;
    if (generate(ch, side, 0, 1, 1) == 0) {
        std::printf("info depth 0 score %s 0\n", ch ? "mate" : "cp");
    } else {
        const Move bookMove = ownBook && book && !rootMoveCount ? bookProbe(side) : 0;
        if (bookMove) {
            best = bookMove;
            std::printf("info string book move\n");
        } else {
            inputCheck = uciInput;
            iterationReport = reportIteration;
            think(ch, depth > 0 ? clampDepth(static_cast<int>(depth)) : MAX_SEARCH_DEPTH);
            inputCheck = nullptr;
            iterationReport = nullptr;
            // The whole count, also of work no iteration line showed.
            const uint64_t ms = getTime() - goTime, n = nodes + qnodes;
            std::printf("info nodes %llu nps %llu time %llu\n", static_cast<unsigned long long>(n),
                        static_cast<unsigned long long>(n * 1000 / (ms ? ms : 1)), static_cast<unsigned long long>(ms));
            best = pv[0][0];
            // Stopped before any work was done: never a move left from an
            // earlier search.
            if (!mayPlay(best)) {
                best = rootMoveCount ? rootMoves[0] : 0;
                if (!best) {
                    generate(ch, side, 0, 1, 1);
                    best = movelist[0][0];
                }
            }
            reply = expectedReply(best);
        }
    }
    nostop = 0;
    rootMoveCount = 0;
    nodeLimit = 0;
    mateLimit = 0;

    // An analysis or a ponder search gives its move only when told to.
    while ((analysing || ponderSearch) && !stopped && !pending[0]) {
        if (readUciLine(pending) == LINE_EOF) {
            std::strcpy(pending, "quit");
            break;
        }
        lineDuringSearch();
    }
    analysing = ponderSearch = 0;

    if (!best) {
        std::printf("bestmove 0000\n");
        return;
    }
    std::printf("bestmove ");
    displaym(best);
    if (reply) {
        std::printf(" ponder ");
        displaym(reply);
    }
    std::printf("\n");
}

// ---------------------------------------------------------------- loop

static void newGame() {
    _parse_fen(sfen);
    restoreFreshBook();
    boardBase[0] = 0;
    boardMovesLength = 0;
}

void uciLoop() {
    uciStart();
    answerUci();
    for (;;) {
        if (pending[0]) {
            std::strcpy(line, pending);
            pending[0] = 0;
        } else {
            const int r = readUciLine(line);
            if (r == LINE_EOF) return;
            if (r == LINE_TOO_LONG) continue;
        }
        char* args = nullptr;
        switch (commandOf(line, &args)) {
            case CMD_UCI:
                answerUci();
                break;
            case CMD_ISREADY:
                std::printf("readyok\n");
                break;
            case CMD_SETOPTION:
                setOption(args);
                break;
            case CMD_UCINEWGAME:
                newGame();
                break;
            case CMD_POSITION:
                uciPosition(args);
                break;
            case CMD_GO:
                go(args);
                break;
            case CMD_QUIT:
                return;
            default:  // debug, register, stop and ponderhit out of a search, unknown lines
                break;
        }
    }
}

}  // namespace kelvaris
