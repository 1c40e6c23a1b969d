#include "board/position.h"

#include <cstring>

#include "board/keys.h"
#include "board/moves.h"
#include "board/queries.h"

namespace kelvaris {

const char* sfen = "rnbqkbnr/pppppppp/////PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const int pval[8] = {0, 100, 290, 0, 100, 310, 500, 950};

// Copies the next blank-separated field of at most max characters into out.
// Returns the text after it, or nullptr when the field is longer than max.
static const char* nextField(const char* p, char* out, size_t max) {
    while (*p == ' ' || *p == '\t') p++;
    size_t n = 0;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') {
        if (n == max) return nullptr;
        out[n++] = *p++;
    }
    out[n] = 0;
    return p;
}

static bool readNumber(const char* s, int* value) {
    if (!*s) return false;
    long v = 0;
    bool negative = false;
    if (*s == '-' || *s == '+') negative = *s++ == '-';
    if (!*s) return false;
    for (; *s; s++) {
        if (*s < '0' || *s > '9') return false;
        if (v < 100000000) v = v * 10 + (*s - '0');
    }
    *value = static_cast<int>(negative ? -v : v);
    return true;
}

int fenRead(const char* text, FenBoard* out) {
    std::memset(out, 0, sizeof(*out));
    out->fullmove = 1;
    char boardField[128], sideField[2], castleField[5], epField[3], number[12];
    const char* p = nextField(text, boardField, 127);
    if (!p || !boardField[0]) return FEN_MALFORMED;
    p = nextField(p, sideField, 1);
    if (!p || !sideField[0]) return FEN_MALFORMED;
    out->side = sideField[0] == 'b' ? BLACK : WHITE;
    p = nextField(p, castleField, 4);
    if (!p) return FEN_MALFORMED;
    for (const char* c = castleField; *c; c++) {
        if (*c == 'K') out->castling |= CASTLE_WK;
        if (*c == 'Q') out->castling |= CASTLE_WQ;
        if (*c == 'k') out->castling |= CASTLE_BK;
        if (*c == 'q') out->castling |= CASTLE_BQ;
    }
    p = nextField(p, epField, 2);
    if (!p) return FEN_MALFORMED;
    if (epField[0] >= 'a' && epField[0] <= 'h' && epField[1] >= '1' && epField[1] <= '8')
        out->epSquare = (epField[0] - 'a') + 8 * (epField[1] - '1');
    p = nextField(p, number, 11);
    if (!p) return FEN_MALFORMED;
    if (number[0]) {
        if (!readNumber(number, &out->halfmove)) return FEN_MALFORMED;
        p = nextField(p, number, 11);
        if (!p) return FEN_MALFORMED;
        if (number[0] && !readNumber(number, &out->fullmove)) return FEN_MALFORMED;
    }

    int rank = 7, file = 0;
    for (const char* c = boardField; *c; c++) {
        if (*c == '/') {
            if (--rank < 0) return FEN_MALFORMED;
            file = 0;
        } else if (*c >= '1' && *c <= '8') {
            file += *c - '0';
            if (file > 8) return FEN_MALFORMED;
        } else {
            int colour = WHITE;
            const int code = _getpiece(*c, &colour);
            if (code == 0 || code == ENP || file > 7) return FEN_MALFORMED;
            out->piece[8 * rank + file] = static_cast<int8_t>(code);
            out->colour[8 * rank + file] = static_cast<int8_t>(colour);
            file++;
        }
    }
    return FEN_OK;
}

// Castling rights need the king and the rook on their squares; an en-passant
// square needs the pawn that just passed it and an empty square it came from.
static int possibleFlags(const FenBoard& fb) {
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
    const int e = fb.epSquare;
    if (e) {
        const int mover = fb.side ^ 1;  // the side that made the double step
        const int wantRank = fb.side == WHITE ? 5 : 2;
        const int pawnSq = fb.side == WHITE ? e - 8 : e + 8;
        const int fromSq = fb.side == WHITE ? e + 8 : e - 8;
        if (rankOf(e) == wantRank && has(pawnSq, PAWN, mover) && fb.piece[e] == NONE && fb.piece[fromSq] == NONE)
            rights |= e;
    }
    return rights;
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

int _parse_fen(Position& p, const char* text) {
    FenBoard fb;
    if (fenRead(text, &fb) != FEN_OK) return FEN_MALFORMED;
    if (!playableMaterial(fb)) return FEN_UNPLAYABLE;
    return changeOrKeep(p, [&fb](Position& q) {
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
        q.flags = possibleFlags(fb);
        // The side not to move may not stand in check.
        if (battacked(q, q.kingpos[q.onmove ^ 1], q.onmove ^ 1)) return static_cast<int>(FEN_UNPLAYABLE);

        // The undo record keeps 7 bits of the halfmove counter; 100 already
        // means the fifty-move rule applies. The ply index must leave room
        // for a search.
        const int half = fb.halfmove < 0 ? 0 : (fb.halfmove > 100 ? 100 : fb.halfmove);
        int full = fb.fullmove < 1 ? 1 : fb.fullmove;
        if (2 * full - 2 + q.onmove > MAX_GAME_PLY) full = (MAX_GAME_PLY - q.onmove) / 2 + 1;
        q.count = half * ONE_HALFMOVE + 2 * full - 2 + q.onmove;
        q.setupPly = plyIndex(q);
        for (int i = 0; i < q.setupPly; i++) q.hstack[i] = 0;
        q.hstack[q.setupPly] = repetitionKey(q, q.onmove);
        checkPosition(q, "after set-up");
        return static_cast<int>(FEN_OK);
    });
}

}  // namespace kelvaris
