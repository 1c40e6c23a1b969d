// Reading PGN as the book needs it: tag pairs, and the move numbers, moves
// and termination markers of each game's main line.
//
// The file is streamed through one fixed buffer, a character at a time, so
// lines may be of any length and tokens may be split anywhere by the reads.
// Tokens are cut to fit their buffers; a cut move is no move.
#pragma once
#include <cstddef>
#include <cstdio>

namespace kelvaris {

constexpr size_t PGN_READ_SIZE = 4096;
constexpr size_t PGN_TOKEN_SIZE = 64;
constexpr size_t PGN_TAG_NAME_SIZE = 32;

enum PgnToken : int {
    PGN_END,     // end of the file
    PGN_TAG,     // a tag pair: tagName, tagValue
    PGN_NUMBER,  // a move number
    PGN_MOVE,    // a move of the main line: text (cut when it did not fit)
    PGN_RESULT,  // a termination marker of the main line
};

struct PgnReader {
    FILE* f;
    char buf[PGN_READ_SIZE];
    size_t pos, len;
    bool ended;
    int back;           // a character read one too far, or none
    bool lineStart;     // the next character begins a line
    bool backLineStart;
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
// everything inside variations are passed over.
int nextToken(PgnReader& r);

}  // namespace kelvaris
