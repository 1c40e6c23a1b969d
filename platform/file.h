// Opening the files the engine reads.
#pragma once
#include <cstdio>

namespace kelvaris {

// Opens name for reading if it is a regular file; nullptr for anything else
// (missing, a directory, a FIFO or device that could block the engine).
// Never waits for a writer to appear.
FILE* openRegularFile(const char* name);

}  // namespace kelvaris
