#include "board/position.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "board/attacks.h"
#include "board/keys.h"
#include "board/moves.h"
#include "board/queries.h"

namespace kelvaris {

const char* sfen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const int pval[8] = {0, 100, 290, 0, 100, 310, 500, 950};

// Up to FIELDS blank-separated fields of the text, cut in place in a copy.
constexpr int FEN_FIELDS = 6;
constexpr size_t FEN_TEXT = 256;
static int splitFields(const char* text, char* copy, const char** fields) {
    size_t len = std::strlen(text);
    if (len >= FEN_TEXT) return -1;
    std::memcpy(copy, text, len + 1);
    int n = 0;
    for (char* p = copy; *p;) {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') *p++ = 0;
        if (!*p) break;
        if (n == FEN_FIELDS) return -1;  // a seventh field
        fields[n++] = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') p++;
    }
    return n;
}

// Eight ranks of exactly eight squares, from the eighth rank down; a digit
// counts empty squares and is never followed by another.
static bool readBoard(const char* field, FenBoard* out) {
    int rank = 7, file = 0;
    bool afterDigit = false;
    for (const char* c = field;; c++) {
        if (*c == '/' || !*c) {
            if (file != 8) return false;
            if (!*c) return rank == 0;
            if (--rank < 0) return false;
            file = 0;
            afterDigit = false;
        } else if (*c >= '1' && *c <= '8') {
            if (afterDigit) return false;
            file += *c - '0';
            if (file > 8) return false;
            afterDigit = true;
        } else {
            int colour = WHITE;
            const int code = _getpiece(*c, &colour);
            if (code == 0 || code == ENP || file > 7) return false;
            out->piece[8 * rank + file] = static_cast<int8_t>(code);
            out->colour[8 * rank + file] = static_cast<int8_t>(colour);
            file++;
            afterDigit = false;
        }
    }
}

// "-", or the rights in the order K Q k q, each at most once; H, A, h and a
// (the rooks' files, for rooks on their start squares) stand for the same.
static bool readCastling(const char* field, int* rights) {
    *rights = 0;
    if (!std::strcmp(field, "-")) return true;
    static const char standard[] = "KQkq", files[] = "HAha";
    static const int bits[] = {CASTLE_WK, CASTLE_WQ, CASTLE_BK, CASTLE_BQ};
    int next = 0;
    for (const char* c = field; *c; c++) {
        int i = next;
        while (i < 4 && *c != standard[i] && *c != files[i]) i++;
        if (i == 4) return false;
        *rights |= bits[i];
        next = i + 1;
    }
    return *rights != 0;
}

// The square of colour's king on its first rank, or -1.
static int homeKing(const FenBoard& fb, int colour) {
    const int home = colour == WHITE ? 0 : 56;
    for (int sq = home; sq < home + 8; sq++)
        if (fb.piece[sq] == KING && fb.colour[sq] == colour) return sq;
    return -1;
}

// Chess960: K, Q, k, q (the outermost rook on that side of the king) and
// file letters (the rook on that file), in any order, at most one for each
// side of each king. A file letter whose king is not on its first rank, or
// that names the king's own file, gives no right.
static bool readCastling960(const char* field, FenBoard* out) {
    if (!std::strcmp(field, "-")) return true;
    for (const char* c = field; *c; c++) {
        const int colour = *c >= 'a' && *c <= 'z' ? BLACK : WHITE;
        const char letter = colour == BLACK ? static_cast<char>(*c - 32) : *c;
        int i, file = -1;  // the right 0x40 << i
        if (letter == 'K' || letter == 'Q') {
            i = (letter == 'K' ? 0 : 2) + colour;
        } else if (letter >= 'A' && letter <= 'H') {
            file = letter - 'A';
            const int king = homeKing(*out, colour);
            if (king < 0 || file == fileOf(king)) continue;
            i = (file > fileOf(king) ? 0 : 2) + colour;
        } else {
            return false;
        }
        if (out->castling & (CASTLE_WK << i)) return false;
        out->castling |= CASTLE_WK << i;
        out->rookFile[i] = static_cast<int8_t>(file);
    }
    return true;
}

// A counter: digits only. Any length reads, saturating at 10^9.
static bool readCounter(const char* field, int* value) {
    if (!*field) return false;
    int64_t v = 0;
    for (const char* c = field; *c; c++) {
        if (*c < '0' || *c > '9') return false;
        if (v < 1000000000) v = v * 10 + (*c - '0');
    }
    *value = static_cast<int>(v > 1000000000 ? 1000000000 : v);
    return true;
}

int fenRead(const char* text, FenBoard* out, bool chess960) {
    std::memset(out, 0, sizeof(*out));
    out->fullmove = 1;
    for (int8_t& f : out->rookFile) f = -1;
    char copy[FEN_TEXT];
    const char* field[FEN_FIELDS];
    const int n = splitFields(text, copy, field);
    if (n < 2) return FEN_MALFORMED;
    if (!readBoard(field[0], out)) return FEN_MALFORMED;
    if (std::strlen(field[1]) != 1 || (field[1][0] != 'w' && field[1][0] != 'b')) return FEN_MALFORMED;
    out->side = field[1][0] == 'b' ? BLACK : WHITE;
    if (n > 2 && !(chess960 ? readCastling960(field[2], out) : readCastling(field[2], &out->castling)))
        return FEN_MALFORMED;
    if (n > 3 && std::strcmp(field[3], "-") != 0) {
        const char* e = field[3];
        if (std::strlen(e) != 2 || e[0] < 'a' || e[0] > 'h' || e[1] < '1' || e[1] > '8') return FEN_MALFORMED;
        out->epSquare = (e[0] - 'a') + 8 * (e[1] - '1');
    }
    if (n > 4 && !readCounter(field[4], &out->halfmove)) return FEN_MALFORMED;
    if (n > 5 && !readCounter(field[5], &out->fullmove)) return FEN_MALFORMED;
    return FEN_OK;
}

// Castling rights need the king and the rook on their squares.
static int standardRights(const FenBoard& fb) {
    auto has = [&](int sq, int code, int colour) { return fb.piece[sq] == code && fb.colour[sq] == colour; };
    int rights = 0;
    if (has(4, KING, WHITE)) {
        if ((fb.castling & CASTLE_WK) && has(7, ROOK, WHITE)) rights |= CASTLE_WK;
        if ((fb.castling & CASTLE_WQ) && has(0, ROOK, WHITE)) rights |= CASTLE_WQ;
    }
    if (has(60, KING, BLACK)) {
        if ((fb.castling & CASTLE_BK) && has(63, ROOK, BLACK)) rights |= CASTLE_BK;
        if ((fb.castling & CASTLE_BQ) && has(56, ROOK, BLACK)) rights |= CASTLE_BQ;
    }
    return rights;
}

// Chess960: a right needs the king on its first rank and a rook of its
// colour there on that side of it (the one named, or the outermost); rook[i]
// is the square of the rook of right 0x40 << i.
static int rights960(const FenBoard& fb, int* rook) {
    int rights = 0;
    for (int i = 0; i < CASTLE_RIGHTS; i++) {
        if (!(fb.castling & (CASTLE_WK << i))) continue;
        const int colour = i & 1, king = homeKing(fb, colour);
        if (king < 0) continue;
        const int home = king & 0x38, step = i < 2 ? -1 : 1;
        rook[i] = -1;
        for (int sq = i < 2 ? home + 7 : home; sq != king; sq += step) {
            const bool named = fb.rookFile[i] < 0 || fileOf(sq) == fb.rookFile[i];
            if (named && fb.piece[sq] == ROOK && fb.colour[sq] == colour) {
                rook[i] = sq;
                break;
            }
        }
        if (rook[i] >= 0) rights |= CASTLE_WK << i;
    }
    return rights;
}

// An en-passant square needs the pawn that just passed it and an empty
// square it came from.
static int possibleEp(const FenBoard& fb) {
    auto has = [&](int sq, int code, int colour) { return fb.piece[sq] == code && fb.colour[sq] == colour; };
    const int e = fb.epSquare;
    if (!e) return 0;
    const int mover = fb.side ^ 1;  // the side that made the double step
    const int wantRank = fb.side == WHITE ? 5 : 2;
    const int pawnSq = fb.side == WHITE ? e - 8 : e + 8;
    const int fromSq = fb.side == WHITE ? e + 8 : e - 8;
    if (rankOf(e) == wantRank && has(pawnSq, PAWN, mover) && fb.piece[e] == NONE && fb.piece[fromSq] == NONE)
        return e;
    return 0;
}

// The squares from a to b on one rank, both included.
static u64 span(int a, int b) {
    if (a > b) std::swap(a, b);
    return (BIT[b] - BIT[a]) | BIT[b];
}

// What the rights need in play: which square's rook keeps which right, and
// for Chess960 each castling's rules and the key of its rook's square.
static void setCastling(Position& q, int rights, const int* rook) {
    std::memset(q.castle, 0, sizeof(q.castle));
    std::memset(q.rookKeys, 0, sizeof(q.rookKeys));
    for (int sq = 0; sq < 64; sq++) q.crevoke[sq] = static_cast<uint16_t>(q.chess960 ? 0x3ff : crevoke[sq]);
    if (!q.chess960) return;
    for (int i = 0; i < CASTLE_RIGHTS; i++) {
        if (!(rights & (CASTLE_WK << i))) continue;
        const int c = i & 1, k = q.kingpos[c], r = rook[i];
        const int kingTo = castleKingTo(k, r), rookTo = castleRookTo(k, r);
        Castling& rule = q.castle[i];
        rule.rook = r;
        rule.empty = (span(k, kingTo) | span(r, rookTo)) & ~BIT[k] & ~BIT[r];
        rule.path = (span(k, kingTo) & ~BIT[k]) | BIT[kingTo];
        rule.move = makeMove(k, r, KING, KING, c, 0);
        q.crevoke[r] = static_cast<uint16_t>(q.crevoke[r] & ~(CASTLE_WK << i));
        // A right of a rook off the corner is another position than the
        // same board with the corner's right, while it is held.
        if (r != (k & 0x38) + (i < 2 ? 7 : 0))
            for (int held = 0; held < 16; held++)
                if (held & (1 << i)) q.rookKeys[held] ^= pieceKey(ENP, c, r);
    }
}

// Material the engine can play without overrunning its move lists: one king,
// and no more men than promotions of the pawns could have made.
static bool playableMaterial(const FenBoard& fb) {
    for (int c = 0; c < 2; c++) {
        int n[8] = {0};
        for (int sq = 0; sq < 64; sq++)
            if (fb.piece[sq] && fb.colour[sq] == c) n[fb.piece[sq]]++;
        if (n[KING] != 1 || n[PAWN] > 8) return false;
        auto extra = [](int have, int start) { return have > start ? have - start : 0; };
        const int promoted = extra(n[QUEEN], 1) + extra(n[ROOK], 2) + extra(n[BISHOP], 2) + extra(n[KNIGHT], 2);
        if (promoted > 8 - n[PAWN]) return false;
    }
    for (int sq = 0; sq < 8; sq++)
        if (fb.piece[sq] == PAWN || fb.piece[56 + sq] == PAWN) return false;
    return true;
}

int _parse_fen(Position& p, const char* text, bool chess960) {
    FenBoard fb;
    if (fenRead(text, &fb, chess960) != FEN_OK) return FEN_MALFORMED;
    if (!playableMaterial(fb)) return FEN_UNPLAYABLE;
    return changeOrKeep(p, [&fb, chess960](Position& q) {
        q.colorb[0] = q.colorb[1] = 0;
        std::memset(q.pieceb, 0, sizeof(q.pieceb));
        q.hashb = 0;
        q.mat = 0;
        for (int sq = 0; sq < 64; sq++) {
            const int code = fb.piece[sq], colour = fb.colour[sq];
            if (!code) continue;
            if (code == KING)
                q.kingpos[colour] = sq;
            else
                q.mat += colour == WHITE ? pval[code] : -pval[code];
            q.hashb ^= pieceKey(code, colour, sq);
            q.pieceb[code] |= BIT[sq];
            q.colorb[colour] |= BIT[sq];
        }
        q.onmove = fb.side;
        q.chess960 = chess960;
        int rook[CASTLE_RIGHTS] = {-1, -1, -1, -1};
        const int rights = chess960 ? rights960(fb, rook) : standardRights(fb);
        q.flags = rights | possibleEp(fb);
        setCastling(q, rights, rook);
        // The side not to move may not stand in check.
        if (battacked(q, q.kingpos[q.onmove ^ 1], q.onmove ^ 1)) return static_cast<int>(FEN_UNPLAYABLE);

        // The undo record keeps 7 bits of the halfmove counter; 100 already
        // means the fifty-move rule applies. The ply index keeps the parity
        // of the side to move; the move number (at most 10^9 as read) only
        // labels it.
        const int half = fb.halfmove < 0 ? 0 : (fb.halfmove > 100 ? 100 : fb.halfmove);
        const int full = fb.fullmove < 1 ? 1 : fb.fullmove;
        q.count = half * ONE_HALFMOVE + q.onmove;
        q.labelPly = 2 * full - 2;
        q.setupPly = plyIndex(q);
        for (int i = 0; i < q.setupPly; i++) q.hstack[i] = 0;
        q.hstack[q.setupPly] = repetitionKey(q, q.onmove);
        checkPosition(q, "after set-up");
        return static_cast<int>(FEN_OK);
    });
}

// The letter of right i of a Chess960 position: the rook's file, or in
// X-FEN K or Q where that names the same rook (it is the outermost).
static char rightLetter(const Position& p, int i, FenCastling style) {
    const int c = i & 1, r = p.castle[i].rook, corner = (r & 0x38) + (i < 2 ? 7 : 0);
    const u64 ownRooks = p.colorb[c] & p.pieceb[ROOK];
    bool outermost = true;
    for (int sq = corner; sq != r; sq += i < 2 ? -1 : 1)
        if (ownRooks & BIT[sq]) outermost = false;
    char letter = style == FEN_SHREDDER || !outermost ? static_cast<char>('A' + fileOf(r)) : (i < 2 ? 'K' : 'Q');
    return c == BLACK ? static_cast<char>(letter + 32) : letter;
}

char* fenWrite(const Position& p, char* out, FenCastling style) {
    char* w = out;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            const int sq = 8 * rank + file;
            if (!(occupied(p) & BIT[sq])) {
                empty++;
                continue;
            }
            if (empty) *w++ = static_cast<char>('0' + empty);
            empty = 0;
            const char ch = pieceChar[identPiece(p, sq)];
            *w++ = (p.colorb[BLACK] & BIT[sq]) ? static_cast<char>(ch + 32) : ch;
        }
        if (empty) *w++ = static_cast<char>('0' + empty);
        if (rank) *w++ = '/';
    }
    *w++ = ' ';
    *w++ = p.onmove == BLACK ? 'b' : 'w';
    *w++ = ' ';
    // K Q k q order, in either form.
    static const int order[CASTLE_RIGHTS] = {0, 2, 1, 3};
    const char* const standard = "KkQq";
    const char* start = w;
    for (int i : order) {
        if (!(p.flags & (CASTLE_WK << i))) continue;
        *w++ = p.chess960 ? rightLetter(p, i, style) : standard[i];
    }
    if (w == start) *w++ = '-';
    *w++ = ' ';
    const int ep = p.flags & EP_MASK;
    if (ep) {
        *w++ = static_cast<char>('a' + fileOf(ep));
        *w++ = static_cast<char>('1' + rankOf(ep));
    } else {
        *w++ = '-';
    }
    std::snprintf(w, static_cast<size_t>(FEN_TEXT_SIZE - (w - out)), " %d %d", halfmoves(p), gamePly(p) / 2 + 1);
    return out;
}

}  // namespace kelvaris
