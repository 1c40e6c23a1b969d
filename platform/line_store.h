// The lines of the input as they arrive: bytes split into lines and kept,
// in order, until the engine has taken them. It grows as needed and drops
// the lines taken once they are many. Who feeds it (a reader thread or a
// source) and who locks it is the input layer's business (platform/input.h);
// this is the bookkeeping alone.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/input.h"

namespace kelvaris {

struct StoredLine {
    size_t start;  // in LineStore::text, where it ends with a 0
    bool tooLong;  // refused: no text kept
    bool taken;
    bool logged;   // in the debug log, once the engine has seen it
};

struct LineStore {
    std::vector<char> text;         // the lines kept, each ended by a 0, then the line still coming
    std::vector<StoredLine> lines;  // complete lines, oldest first
    size_t next = 0;                // the first line not taken
    size_t examined = 0;            // the first line not looked at (never before next)
    size_t lastExamined = 0;        // the line nextToExamine gave last, plus one; 0 none
    size_t partial = 0;             // where the line still coming starts in text
    bool skipping = false;          // dropping the rest of a line too long to keep
    bool ended = false;
    uint64_t completed = 0;         // lines ever completed, refused ones too
    std::atomic<bool> ending{false};  // a line that ends the session, or the end of input, has come
    EndTest test = nullptr;
};

// Forgets every line, with room for `room` bytes of them, and sets the test
// for the line that ends the session.
void clearLines(LineStore& s, size_t room, EndTest test);

inline const char* lineText(const LineStore& s, const StoredLine& l) { return s.text.data() + l.start; }

// Takes in bytes as they came, splitting them into lines.
void absorb(LineStore& s, const char* bytes, size_t n);
// The input has ended: a last line without its line end counts.
void endInput(LineStore& s);

// Drops the lines taken at the front, and their text, once they are many
// or all; the positions of the rest move down.
void compact(LineStore& s);
// Skips the taken lines at the front.
void passTaken(LineStore& s);

// The next line not taken, marked taken; null when there is none.
StoredLine* takeNext(LineStore& s);
// The next line not looked at, behind those looked at and left; null when
// there is none. A line too long to keep is taken out as it is looked at.
StoredLine* examineNext(LineStore& s);
// Takes out the line examineNext gave last.
void takeLastExamined(LineStore& s);

// The bytes and the lines not yet taken, the line still coming included.
size_t waitingBytes(const LineStore& s);
inline size_t waitingLines(const LineStore& s) { return s.lines.size() - s.next; }

// Sets the test for the line that ends the session, and applies it to the
// lines waiting.
void applyEndTest(LineStore& s, EndTest test);

}  // namespace kelvaris
