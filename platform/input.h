// Standard input, read without ever holding up a search: the bytes that have
// arrived are kept until their line is complete, so a line written in pieces
// stops nothing while it comes in.
#pragma once
#include <cstddef>

namespace kelvaris {

// Longest line, end mark included. A longer line is refused whole: its rest
// is never taken for a line of its own.
constexpr int INPUT_LINE_SIZE = 1 << 16;
constexpr int INPUT_LINE_LIMIT = INPUT_LINE_SIZE - 2;

enum LineStatus : int {
    LINE_OK,        // a line, without its line end
    LINE_TOO_LONG,  // a line longer than INPUT_LINE_LIMIT, dropped
    LINE_NONE,      // no complete line yet (only when not waiting)
    LINE_EOF,       // the input has ended
};

// The next line into buf (INPUT_LINE_SIZE bytes). With wait, blocks until a
// line or the end of input is there; without, never blocks. A last line
// without its line end counts once the input has ended.
LineStatus readLine(char* buf, bool wait);

// Takes in what has arrived without waiting; true when a complete line or
// the end of input is there to be read. The system is asked at most about
// once a millisecond; in between only what has already arrived counts.
bool inputWaiting();

// Lines read now and carried out later (behind a search or a count), in
// the order they came, in one fixed buffer: nothing is allocated.
struct LineQueue {
    static constexpr size_t SIZE = 4 * INPUT_LINE_SIZE;
    char text[SIZE];
    size_t head = 0, tail = 0;  // lines, each with its end mark, in text[head..tail)
};
// False when the line does not fit (it is dropped).
bool pushLine(LineQueue& q, const char* line);
// The oldest line into buf (INPUT_LINE_SIZE + 1 bytes); false when none waits.
bool popLine(LineQueue& q, char* buf);
inline bool lineQueued(const LineQueue& q) { return q.head != q.tail; }

// Where the bytes come from instead of standard input: the command-loop fuzz
// targets feed input from memory, the browser build the lines a page posts.
// Each call copies the next bytes that have arrived into buf (at most size)
// and returns how many; without wait it returns 0 when nothing has arrived,
// with wait it returns only once something has. -1: the input has ended.
// Null: standard input. Setting a source forgets whatever was read before.
using InputSource = int (*)(char* buf, int size, bool wait);
void setInputSource(InputSource source);
// No source has been set: the lines come from the process's standard input.
bool readingStandardInput();

}  // namespace kelvaris
