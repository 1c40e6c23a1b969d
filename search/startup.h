// The engine's start-up: every table it reads, built once before anything
// else runs. The engine, the tests, the fuzz targets and the benchmarks all
// start the same way.
#pragma once

namespace kelvaris {

// In this order: the bit tables, the position keys, the transposition
// tables (made at their default size and cleared), the attack tables and
// the mobility tables.
void _init_engine();

}  // namespace kelvaris
