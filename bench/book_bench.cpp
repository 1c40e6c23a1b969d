// Book learning speed: writes PGN files and times _readbook on each. The
// main file holds 5,000 games of random legal play (about 5 MB), in SAN with
// move numbers, comments and line breaks as xboard saves them; the others
// make the reader scan the whole file: 5 MB of games without moves, and
// 100 MB files of one game whose comment, move text or variation runs on
// far past what the book keeps. Every 100 MB file must be read in a few
// hundred milliseconds, since the engine answers nothing before the book is
// learnt (at start-up and on every xboard "new"). Prints the times; never
// fails on time.
//
//   book_bench [runs]    runs per file, 5 by default (2 for the 100 MB files)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "board/queries.h"
#include "book/book.h"
#include "movegen/generate.h"
#include "search/startup.h"

using namespace kelvaris;

// Shared by the game generator and _readbook; all the texts are finished before the first timed
// read.
static Position pos;
static Book book;
static Ordering ordering;

// Squares on neighbouring files differ in their lowest bit, so an ordinary king step gives an odd
// number or, straight up, 0. Castling from e1 (4) gives 4^6 = 2 to g1 and 4^2 = 6 to c1, both 2
// after the mask.
static bool isCastling(Move m) { return PIECE(m) == KING && ((FROM(m) ^ TO(m)) & 3) == 2; }

constexpr int GAMES = 5000;
// 5,242,880 bytes, the size at which the two generated files without real games stop growing.
constexpr size_t TARGET_BYTES = 5u << 20;

// Square 28 gives file 4 and rank index 3, so "e4".
static std::string squareName(int s) { return {static_cast<char>('a' + (s & 7)), static_cast<char>('1' + (s >> 3))}; }

// SAN of legal move m among the n legal moves in list, before it is made.
static std::string san(Move m, const Move* list, int n) {
    if (isCastling(m)) return (TO(m) & 7) == 6 ? "O-O" : "O-O-O";
    std::string s;
    const int piece = PIECE(m);
    if (piece == PAWN) {
        if (CAP(m)) s += static_cast<char>('a' + (FROM(m) & 7));
    } else {
        s += pieceChar[piece];
        // Looks for other pieces of the same kind that can legally reach the same square. A pinned
        // piece is not in the list, so it forces no extra letter.
        bool other = false, sameFile = false, sameRank = false;
        for (int i = 0; i < n; i++) {
            const Move o = list[i];
            if (o == m || PIECE(o) != piece || TO(o) != TO(m)) continue;
            other = true;
            sameFile |= (FROM(o) & 7) == (FROM(m) & 7);
            sameRank |= (FROM(o) >> 3) == (FROM(m) >> 3);
        }
        // The file is enough unless a rival shares it. Knights on b1 and f3 give "Nbd2"; rooks on
        // a1 and a5 give "R1a3"; with one rival on the file and another on the rank, both signs
        // are written.
        if (other && (!sameFile || sameRank)) s += static_cast<char>('a' + (FROM(m) & 7));
        if (other && sameFile) s += static_cast<char>('1' + (FROM(m) >> 3));
    }
    if (CAP(m)) s += 'x';
    s += squareName(TO(m));
    if (PROM(m)) {
        s += '=';
        s += pieceChar[PROM(m)];
    }
    return s;
}

// Appends a word to the move text, breaking lines before 80 columns.
static void put(std::string& out, size_t& column, const std::string& word) {
    // The 1 is the blank before the word. At column 75 "Nf3" still fits, ending at 79, but "Nf3+"
    // starts a new line.
    if (column + 1 + word.size() > 79) {
        out += '\n';
        column = 0;
    } else if (column) {
        out += ' ';
        column++;
    }
    out += word;
    column += word.size();
}

// One game of random legal play, as xboard would save it.
static std::string randomGame(int round, std::mt19937& rng) {
    // Odd rounds give the engine White, so the 5,000 games split evenly between the colours.
    const bool engineWhite = round % 2 == 1;
    const char* const name = "Kelvaris 5.3.2 QZ";
    std::string g = "[Event \"Computer Chess Game\"]\n[Site \"bench\"]\n[Date \"2026.01.01\"]\n[Round \"" +
                    std::to_string(round) + "\"]\n[White \"" + (engineWhite ? name : "fairymax") + "\"]\n[Black \"" +
                    (engineWhite ? "fairymax" : name) +
                    "\"]\n[Result \"*\"]\n[TimeControl \"5+0\"]\n[Annotator \"1. +0.14   1... +0.10\"]\n\n";
    _parse_fen(pos, sfen);
    std::string text;
    size_t column = 0;
    // Between 34 and 53 plies, unless mate or stalemate comes first.
    const int plies = 34 + static_cast<int>(rng() % 20);
    for (int p = 0; p < plies; p++) {
        Move list[MAX_MOVES];
        const int n = generateLegal(pos, pos.onmove, list);
        if (n == 0) break;
        const Move m = list[rng() % n];
        // Spelled before the move is made, because list is overwritten with the replies below.
        std::string word = san(m, list, n);
        if (pos.onmove == WHITE) put(text, column, std::to_string(p / 2 + 1) + ".");
        doMove(pos, m, pos.onmove);
        // With the side switched, the check test and the reply list below are the opponent's.
        // Check without replies is mate, "#"; no replies without check is stalemate and adds no
        // sign.
        pos.onmove ^= 1;
        const u64 check = checkersOf(pos, pos.onmove);
        const int replies = generateLegal(pos, pos.onmove, list);
        if (check) word += replies ? "+" : "#";
        put(text, column, word);
        char comment[32];
        // Gives text such as "{+1.07/9 0.3}". It goes to put() as one word, so its inner blank
        // never becomes a line break.
        std::snprintf(comment, sizeof(comment), "{%+d.%02d/%d 0.%d}", static_cast<int>(rng() % 5) - 2,
                      static_cast<int>(rng() % 100), 5 + static_cast<int>(rng() % 8), static_cast<int>(rng() % 10));
        put(text, column, comment);
        if (replies == 0) break;
    }
    put(text, column, "*");
    return g + text + "\n\n";
}

// One generator runs through all the rounds, so each game depends on the draws of those before it.
static std::string xboardGames(std::mt19937& rng) {
    std::string pgn;
    for (int round = 1; round <= GAMES; round++) pgn += randomGame(round, rng);
    return pgn;
}

static std::string gamesWithoutMoves() {
    std::string pgn;
    for (int round = 1; pgn.size() < TARGET_BYTES; round++)
        pgn += "[Event \"Computer Chess Game\"]\n[Round \"" + std::to_string(round) +
               "\"]\n[White \"Kelvaris 5.3.2 QZ\"]\n[Black \"fairymax\"]\n[Result \"*\"]\n\n*\n\n";
    return pgn;
}

static std::string oneLongComment(size_t bytes) {
    std::string pgn = "[White \"Kelvaris 5.3.2 QZ\"]\n\n1. e4 {";
    while (pgn.size() < bytes) pgn += "a comment of the kind (with ( and ) and $1) that runs on; ";
    return pgn + "} e5 *\n";
}

constexpr size_t HUGE_BYTES = size_t{100} << 20;

// One game whose moves go on and on: knights out and back, with numbers.
static std::string oneLongGame() {
    std::string pgn = "[White \"Kelvaris 5.3.2 QZ\"]\n\n1. e4 e5 ";
    for (int n = 2; pgn.size() < HUGE_BYTES; n += 2)
        pgn += std::to_string(n) + ". Nf3 Nf6 " + std::to_string(n + 1) + ". Ng1 Ng8\n";
    return pgn + "*\n";
}

// One game with a variation that never closes before the end.
static std::string oneLongVariation() {
    std::string pgn = "[White \"Kelvaris 5.3.2 QZ\"]\n\n1. e4 e5 (1... c5 ";
    for (int n = 2; pgn.size() < HUGE_BYTES; n++) pgn += std::to_string(n) + ". Nf3 {fine} Nc6 $1 ";
    return pgn + ") *\n";
}

static bool writeFile(const std::string& path, const std::string& text) {
    // Binary mode keeps each line end a single byte on every platform, so the file has the size
    // that is printed.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The file is closed even after a short write, and a failing close counts too, since buffered
    // bytes may only be written then.
    return std::fclose(f) == 0 && ok;
}

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    _init_engine();

    std::mt19937 rng(20260101);
    struct Shape {
        const char* name;
        std::string text;
    };
    const Shape shapes[] = {
        {"5,000 xboard games", xboardGames(rng)},
        {"games without moves", gamesWithoutMoves()},
        {"one long comment", oneLongComment(TARGET_BYTES)},
        {"a comment of 100 MB", oneLongComment(HUGE_BYTES)},
        {"a game of 100 MB", oneLongGame()},
        {"a variation of 100 MB", oneLongVariation()},
    };
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("kelvaris-book-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
          ".pgn"))
            .string();
    for (const Shape& s : shapes) {
        if (!writeFile(path, s.text)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 2;
        }
        std::vector<double> ms;
        const int n = s.text.size() > TARGET_BYTES * 2 ? std::min(runs, 2) : runs;
        for (int r = 0; r < n; r++) {
            const auto t0 = std::chrono::steady_clock::now();
            _readbook(book, pos, ordering, path.c_str());
            const auto t1 = std::chrono::steady_clock::now();
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%-22s %6.2f MB  book: %4d white %4d black games  best %7.1f ms  median %7.1f ms\n", s.name,
                    s.text.size() / 1048576.0, book.fresh.bkcount[0], book.fresh.bkcount[1], ms.front(), ms[ms.size() / 2]);
    }
    std::remove(path.c_str());
    return 0;
}
