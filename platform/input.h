// Standard input, read without ever holding up a search and without ever
// dropping a line.
//
// In the native builds a reader thread takes in whatever arrives as soon as
// it arrives, into a store that grows as needed: the thread allocates, never
// the search, the GUI's writes never block on a full pipe, and a line waits
// there however many came before it. The browser build and the fuzz targets
// hand their bytes over through a source instead, read when the engine asks;
// there the store grows only while the engine waits for input, and while a
// search runs more than a megabyte of waiting lines stays in the source.
//
// Lines are taken in order. A search may look ahead (examineLine): it acts
// on the lines that must take effect at once and takes them out, and leaves
// the others where they are, to be read in their turn.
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

// Starts the thread that reads standard input; the engine's main does,
// before anything else. Without it (the tests), input comes from a source.
void startInputReader();

// The next line not yet taken into buf (INPUT_LINE_SIZE bytes). With wait,
// blocks until a line or the end of input is there; without, never blocks.
// A last line without its line end counts once the input has ended.
LineStatus readLine(char* buf, bool wait);

// A line not yet taken, or the end of input, is there. Never blocks.
bool inputWaiting();

// The next line not yet looked at, behind those looked at and left, into
// buf; with wait, blocks until there is one or the input has ended. A line
// too long to keep is taken out as it is looked at.
LineStatus examineLine(char* buf, bool wait);
// Takes out the line examineLine gave last: readLine will not give it.
void takeExamined();

// Which lines end the session: "quit" in the protocol in use (until one is
// set, a line that begins with "quit"). It is applied to each line as it
// arrives, and to the lines waiting when it is set.
using EndTest = bool (*)(const char* line);
void setEndTest(EndTest test);
// A line that ends the session has arrived, or the input has ended, though
// lines before it may still wait: long work (a search, a count, clearing
// the tables, a long replay, reading the book) cuts itself short.
bool inputEnding();

// Where the bytes come from instead of standard input: the command-loop fuzz
// targets feed input from memory, the browser build the lines a page posts.
// Each call copies the next bytes that have arrived into buf (at most size)
// and returns how many; without wait it returns 0 when nothing has arrived,
// with wait it returns only once something has. -1: the input has ended.
// Null: nothing but what is stored. Setting a source forgets whatever was
// read before; never once the reader thread runs.
using InputSource = int (*)(char* buf, int size, bool wait);
void setInputSource(InputSource source);
// No source has been set: the lines come from the process's standard input.
bool readingStandardInput();

}  // namespace kelvaris
