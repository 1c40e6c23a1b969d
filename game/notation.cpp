#include "game/notation.h"

#include <cstdio>
#include <cstring>

#include "board/queries.h"
#include "movegen/generate.h"

namespace kelvaris {

static bool isFile(char c) { return c >= 'a' && c <= 'h'; }
static bool isRank(char c) { return c >= '1' && c <= '8'; }

// Piece code of a letter, upper or lower case; 0 if it names no piece.
static int pieceOfLetter(char c) {
    int colour = WHITE;
    return _getpiece(c, &colour);
}

// A negative origin means the text gave no start square, so the piece decides instead. The hint is
// one file or rank character, or 0, which passes both tests.
static int ismove(Move m, int target, int origin, int piece, int promotion, char hint) {
    if (TO(m) != target) return 0;
    if (origin < 0) {
        if (PIECE(m) != piece) return 0;
    } else if (FROM(m) != origin) {
        return 0;
    }
    if (isFile(hint) && fileOf(FROM(m)) != hint - 'a') return 0;
    if (isRank(hint) && rankOf(FROM(m)) != hint - '1') return 0;
    if (promotion && PROM(m) != promotion) return 0;
    return 1;
}

// With m: m if it fits, else 0. Without: the first legal move of side in
// generation order that fits, else 0.
template <class Fits>
static int fittingMove(Position& p, int side, Move m, Fits fits) {
    if (m) return fits(m) ? static_cast<int>(m) : 0;
    Move list[MAX_MOVES];
    const int n = generateLegal(p, side, list);
    for (int i = 0; i < n; i++)
        if (fits(list[i])) return static_cast<int>(list[i]);
    return 0;
}

// Chess960: "O-O" and "O-O-O" are the castlings with the rook on the king's
// or the queen's side of the king, whatever the squares.
static int parseRookCastle(Position& p, const char* text, int side, Move m) {
    const bool queenSide = std::strncmp(text, "O-O-O", 5) == 0;
    return fittingMove(p, side, m,
                       [&](Move c) { return isRookCastle(c) && ONMV(c) == side && (TO(c) < FROM(c)) == queenSide; });
}

int parseMove(Position& p, char* text, int side, Move m) {
    if (p.chess960 && std::strncmp(text, "O-O", 3) == 0) return parseRookCastle(p, text, side, m);
    if (std::strncmp(text, "O-O-O", 5) == 0)
        std::memcpy(text, side == WHITE ? "Kc1" : "Kc8", 4);
    else if (std::strncmp(text, "O-O", 3) == 0)
        std::memcpy(text, side == WHITE ? "Kg1" : "Kg8", 4);

    const char* c = text;
    int piece = PAWN;
    const bool lettered = *c >= 'A' && *c <= 'Z';
    if (lettered) {
        piece = pieceOfLetter(*c);
        if (!piece) return -1;
        c++;
    }
    if (*c == 'x') c++;
    char hint = 0;
    if (isRank(*c)) {
        hint = *c++;
        if (*c == 'x') c++;
    }
    if (!isFile(*c)) return -1;
    char file = *c++;
    if (*c == 'x') c++;
    if (isFile(*c)) {
        hint = file;
        file = *c++;
    }
    if (!isRank(*c)) return -1;
    int target = (file - 'a') + 8 * (*c - '1');
    c++;
    int origin = -1, promotion = 0;
    if (static_cast<signed char>(*c) < '0') {
        // short algebraic, nothing more to read
    } else if (*c == '=') {
        promotion = pieceOfLetter(c[1]);
    } else {
        // A piece letter before a whole origin square ("Qd6c5", "Qd6xc5") is
        // how PGN writers tell apart pieces that share both file and rank.
        if (lettered && *c == 'x') c++;
        if (!isFile(c[0]) || !isRank(c[1])) return -1;
        origin = target;
        target = (c[0] - 'a') + 8 * (c[1] - '1');
        promotion = pieceOfLetter(c[2]);
    }

    // Coordinates alone leave the piece open; with a letter it must be that
    // piece. A Chess960 castling has coordinates (the king takes its own
    // rook) but no short form other than "O-O" and "O-O-O".
    const bool checkPiece = lettered && origin >= 0;
    auto fits = [&](Move cand) {
        return ismove(cand, target, origin, piece, promotion, hint) && (!checkPiece || PIECE(cand) == piece) &&
               (origin >= 0 || !isRookCastle(cand));
    };
    return fittingMove(p, side, m, fits);
}

Move parseCoordinate(Position& p, const char* text, int side) {
    const size_t len = std::strlen(text);
    if (len != 4 && len != 5) return 0;
    if (!isFile(text[0]) || !isRank(text[1]) || !isFile(text[2]) || !isRank(text[3])) return 0;
    int promotion = 0;
    if (len == 5) {
        static const char letters[] = "nbrq";
        static const int codes[] = {KNIGHT, BISHOP, ROOK, QUEEN};
        const char* at = std::strchr(letters, text[4]);
        if (!at || !*at) return 0;
        promotion = codes[at - letters];
    }
    const int from = (text[0] - 'a') + 8 * (text[1] - '1'), to = (text[2] - 'a') + 8 * (text[3] - '1');
    Move list[MAX_MOVES];
    const int n = generateLegal(p, side, list);
    for (int i = 0; i < n; i++)
        if (FROM(list[i]) == from && TO(list[i]) == to && promotedTo(list[i]) == promotion) return list[i];
    return 0;
}

char* moveText(Move m, char* out) {
    out[0] = static_cast<char>('a' + fileOf(FROM(m)));
    out[1] = static_cast<char>('1' + rankOf(FROM(m)));
    out[2] = static_cast<char>('a' + fileOf(TO(m)));
    out[3] = static_cast<char>('1' + rankOf(TO(m)));
    out[4] = promotedTo(m) ? static_cast<char>(pieceChar[promotedTo(m)] + 32) : 0;
    out[5] = 0;
    return out;
}

char* xboardMoveText(Move m, char* out) {
    if (isRookCastle(m)) return std::strcpy(out, TO(m) > FROM(m) ? "O-O" : "O-O-O");
    return moveText(m, out);
}

void displaym(Move m) {
    char text[6];
    std::fputs(xboardMoveText(m, text), stdout);
}

}  // namespace kelvaris
