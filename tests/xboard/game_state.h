// What the front-end tests share: one game and book for the process, a book
// learnt from PGN text, and the comparison of a whole game with a copy of it.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "book/book.h"
#include "session/game.h"
#include "session/settings.h"
#include "support/engine_setup.h"

namespace kelvaris_test {

// The game and the book the sessions under test work on (large: static).
inline Game& testGame() {
    static Game g;
    return g;
}
inline Book& testBook() {
    static Book b;
    return b;
}
inline EngineSettings& testSettings() {
    static EngineSettings e;
    return e;
}

// Learns testBook() from the PGN text (no book for "") and starts a new
// game from it, with the ordering memory cleared.
inline void freshGame(const std::string& pgn = "") {
    initEngineTables();
    static Position scratch;
    static Ordering scratchOrdering;
    std::string name = "/nonexistent/kelvaris-no-book.pgn";
    if (!pgn.empty()) {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        name = ::testing::TempDir() + "kelvaris-test-book-" + std::to_string(stamp) + ".pgn";
        FILE* f = std::fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(std::fwrite(pgn.data(), 1, pgn.size(), f), pgn.size());
        std::fclose(f);
    }
    _readbook(testBook(), scratch, scratchOrdering, name.c_str());
    if (!pgn.empty()) std::remove(name.c_str());
    std::memset(&testGame().ordering, 0, sizeof(testGame().ordering));
    newGame(testGame(), testBook());
}

// The first part in which two games differ, or "" when they are the same in
// every field: the board with its whole record, the ordering memory, the
// book state, the line the position came from and the book it refers to.
inline std::string gameDifference(const Game& a, const Game& b) {
#define KELVARIS_SAME_FIELD(x)                                                \
    do {                                                                      \
        if (std::memcmp(&a.x, &b.x, sizeof(a.x)) != 0) return #x;             \
    } while (0)
    KELVARIS_SAME_FIELD(pos.colorb);
    KELVARIS_SAME_FIELD(pos.pieceb);
    KELVARIS_SAME_FIELD(pos.kingpos);
    KELVARIS_SAME_FIELD(pos.onmove);
    KELVARIS_SAME_FIELD(pos.flags);
    KELVARIS_SAME_FIELD(pos.count);
    KELVARIS_SAME_FIELD(pos.mat);
    KELVARIS_SAME_FIELD(pos.hashb);
    KELVARIS_SAME_FIELD(pos.setupPly);
    KELVARIS_SAME_FIELD(pos.labelPly);
    KELVARIS_SAME_FIELD(pos.mstack);
    KELVARIS_SAME_FIELD(pos.hstack);
    KELVARIS_SAME_FIELD(ordering.killer);
    KELVARIS_SAME_FIELD(ordering.history);
    KELVARIS_SAME_FIELD(book.bkflag);
    KELVARIS_SAME_FIELD(book.bkcount);
    KELVARIS_SAME_FIELD(book.book);
    KELVARIS_SAME_FIELD(line.base);
    KELVARIS_SAME_FIELD(line.moves);
    KELVARIS_SAME_FIELD(line.movesLength);
    KELVARIS_SAME_FIELD(learnt);
#undef KELVARIS_SAME_FIELD
    return "";
}

// Marks in the ordering memory, so that any ageing or clearing shows.
inline void markOrdering(Ordering& o) {
    for (int i = 0; i < KILLER_SLOTS; i++) o.killer[i] = static_cast<Move>(1000 + i);
    for (int i = 0; i < HISTORY_SIZE; i++) o.history[i] = i % 7 + 1;
}

}  // namespace kelvaris_test
