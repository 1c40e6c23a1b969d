// Large blocks of memory for the transposition tables.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kelvaris {

// A block of bytes that reads as zeros, aligned for huge pages where the
// system has them; nullptr when it cannot be had (more than the machine's
// memory, or more than the address space of a 32-bit build). The system
// gives the pages as they are first written, so a block of any size is had
// at once.
void* allocateLarge(size_t bytes);
// For a large block, helper threads have its pages backed in the
// background, so that a search does not pay for them one by one; nothing
// of its contents changes by that. Until it is freed or cleared.
void backLarge(void* block, size_t bytes);
void freeLarge(void* block, size_t bytes);
// The blocks allocated and not yet freed.
int largeBlocksInUse();
// Stops the helpers that back a block's pages: the process is ending, and
// every page they back would have to be handed back first.
void endBacking();
// Makes the block read as zeros again by handing its pages back to the
// system, which costs only what was touched; false where the system cannot,
// and the caller must write the zeros itself. Between its steps stop (if
// any) is asked; true ends it there, the rest left as it was.
bool zeroLarge(void* block, size_t bytes, bool (*stop)() = nullptr);
// The machine's physical memory in bytes, 0 when unknown.
uint64_t physicalMemory();

}  // namespace kelvaris
