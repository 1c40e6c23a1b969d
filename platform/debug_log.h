// A log of the conversation with the GUI, for a person to read when a GUI and
// the engine do not understand each other: every line the engine reads,
// after ">> ", and every line it writes, after "<< ", in the order they pass.
#pragma once

namespace kelvaris {

// Starts logging to the file at path (appended to), or stops with an empty
// path. False when the file cannot be opened for writing, or where the
// engine's streams are not the process's own (the browser build, input from
// memory); the log then stays as it was.
bool setDebugLog(const char* path);
// The file logged to; empty when none.
const char* debugLogPath();
// A line the engine has read, without its line end.
void logInputLine(const char* line);
// Waits until what has been flushed to standard output is out and logged,
// so that the log keeps the order in which lines came and went.
void outputLogged();
// At the end of the process: what was printed reaches standard output and
// the log before the process ends.
void endDebugLog();

}  // namespace kelvaris
