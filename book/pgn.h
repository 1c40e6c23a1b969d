// Reading PGN as the book needs it: tag pairs, and the move numbers, moves
// and termination markers of each game's main line.
//
// The file is streamed through one fixed buffer, so lines may be of any
// length and tokens may be split anywhere by the reads. Tokens are cut to
// fit their buffers; a cut move is no move.
#pragma once
#include <cstddef>
#include <cstdio>

namespace kelvaris {

constexpr size_t PGN_READ_SIZE = size_t{1} << 16;
constexpr size_t PGN_TOKEN_SIZE = 64;
constexpr size_t PGN_TAG_NAME_SIZE = 32;

enum PgnToken : int {
    PGN_END,     // end of the file
    PGN_TAG,     // a tag pair: tagName, tagValue
    PGN_NUMBER,  // a move number
    PGN_MOVE,    // a move of the main line: text (cut when it did not fit)
    PGN_RESULT,  // a termination marker of the main line
};

// Large (a whole read buffer): keep one in static storage.
struct PgnReader {
    FILE* f;
    char buf[PGN_READ_SIZE];
    size_t pos, len;    // the next character is buf[pos], while pos < len
    bool ended;         // the end of the file, or of what is read of it
    char before;        // the character before buf[0], for the line starts
    bool beforeInSymbol;  // a symbol runs on to buf[0]
    int depth;          // variations open around the next character
    char text[PGN_TOKEN_SIZE];
    bool cut;
    char tagName[PGN_TAG_NAME_SIZE];
    char tagValue[PGN_TOKEN_SIZE];
};

// Starts reading f from its current place.
void pgnStart(PgnReader& r, FILE* f);
// The next token that matters to the book. Comments ("{...}", ";" to the end
// of the line, "%" lines), annotations ("$1", "!?"), move-number dots and
// everything inside variations are passed over, comments at the speed of
// the file. "quit" or the end of the engine's input ends the file.
int nextToken(PgnReader& r);

// The next token that is neither a move nor a move number, as nextToken
// would come to it, only faster: for the rest of a game that the book has
// all it keeps of.
int nextMarker(PgnReader& r);

}  // namespace kelvaris
