#include "board/chess960.h"

#include <cstdio>

namespace kelvaris {

// Places piece on the n-th square of the first rank still empty.
static int placeOnEmpty(char* rank, int n, char piece) {
    for (int file = 0; file < 8; file++) {
        if (rank[file]) continue;
        if (n-- == 0) {
            rank[file] = piece;
            return file;
        }
    }
    return -1;
}

char* chess960StartFen(int number, char* out, FenCastling style) {
    if (number < 0 || number >= CHESS960_POSITIONS) return nullptr;
    char rank[9] = {0};
    // The bishops on a light and a dark square, the queen on one of the six
    // squares left, the knights on two of the five left (in the order of
    // the ten pairs), and rook, king and rook on the three left.
    int n = number;
    rank[2 * (n % 4) + 1] = 'B';
    n /= 4;
    rank[2 * (n % 4)] = 'B';
    n /= 4;
    placeOnEmpty(rank, n % 6, 'Q');
    n /= 6;
    static const int knights[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
    // The second knight's place is counted after the first has taken its own.
    placeOnEmpty(rank, knights[n][0], 'N');
    placeOnEmpty(rank, knights[n][1] - 1, 'N');
    const int queenRook = placeOnEmpty(rank, 0, 'R');
    placeOnEmpty(rank, 0, 'K');
    const int kingRook = placeOnEmpty(rank, 0, 'R');

    char black[9];
    for (int i = 0; i < 9; i++) black[i] = rank[i] ? static_cast<char>(rank[i] + 32) : 0;
    char rights[5] = "KQkq";
    if (style == FEN_SHREDDER) {
        rights[0] = static_cast<char>('A' + kingRook);
        rights[1] = static_cast<char>('A' + queenRook);
        rights[2] = static_cast<char>('a' + kingRook);
        rights[3] = static_cast<char>('a' + queenRook);
    }
    std::snprintf(out, FEN_TEXT_SIZE, "%s/pppppppp/8/8/8/8/PPPPPPPP/%s w %s - 0 1", black, rank, rights);
    return out;
}

}  // namespace kelvaris
