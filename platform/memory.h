// Large blocks of memory for the transposition tables.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kelvaris {

// A block of bytes (not cleared), aligned for huge pages where the system
// has them; nullptr when it cannot be had (more than the machine's memory,
// or more than the address space of a 32-bit build).
void* allocateLarge(size_t bytes);
void freeLarge(void* block);
// The blocks allocated and not yet freed.
int largeBlocksInUse();
// The machine's physical memory in bytes, 0 when unknown.
uint64_t physicalMemory();

}  // namespace kelvaris
