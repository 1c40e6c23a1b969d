// What either protocol may set that the search launcher reads: one value
// that both front ends share, so a setting made through one is in force
// for the other and no front end keeps a copy that can drift.
#pragma once
#include "search/profile.h"
#include "session/strength.h"

namespace kelvaris {

constexpr int BOOK_FILE_SIZE = 1024;

struct EngineSettings {
    Strength strength;                              // the level and variety
    SearchProfile search = SearchProfile::Classic;  // the search that runs
    // The PGN file the book is learnt from: at start-up and on every xboard
    // "new"; the working directory's kelbook.pgn unless a setting names another.
    char bookFile[BOOK_FILE_SIZE] = "kelbook.pgn";
};

}  // namespace kelvaris
