#!/bin/sh
# Profile-guided build: builds the engine instrumented, runs the search
# benchmark and the perft benchmark to record where the time goes, then
# builds it again with that profile. Results are those of any other build
# (the script checks the bench signature); only the code layout changes.
#
#   tools/pgo.sh [BUILD-DIR]     default build-pgo; the engine ends up in
#                                BUILD-DIR/kelvaris, the benchmarks in BUILD-DIR/bench
#
# Both phases use the one build directory, so that the profile names the same
# object files. GCC and clang are supported (clang needs llvm-profdata).
# JOBS sets the parallel jobs, CMAKE_FLAGS adds CMake options (as for build.sh).
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-pgo}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
flags=${CMAKE_FLAGS:-}
generator=""
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then generator="-G Ninja"; fi

# shellcheck disable=SC2086
cmake -S . -B "$build" $generator -DCMAKE_BUILD_TYPE=Release -DKELVARIS_TESTS=OFF $flags >/dev/null
profile=$(cd "$build" && pwd)/profile
compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER_ID "\(.*\)")$/\1/p' "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake | head -n 1)
case $compiler in
    GNU)
        generate="-fprofile-generate=$profile -fprofile-update=single"
        use="-fprofile-use=$profile -fprofile-correction -Wno-missing-profile" ;;
    Clang | AppleClang)
        merge=$(command -v llvm-profdata || ls /usr/bin/llvm-profdata-* 2>/dev/null | tail -n 1 || true)
        [ -n "$merge" ] || { echo "pgo.sh: clang needs llvm-profdata" >&2; exit 2; }
        generate="-fprofile-generate=$profile"
        use="-fprofile-use=$profile/kelvaris.profdata -Wno-profile-instr-unprofiled -Wno-profile-instr-out-of-date" ;;
    *) echo "pgo.sh: no profile-guided build for compiler '$compiler'" >&2; exit 2 ;;
esac

echo "== instrumented build in $build"
rm -rf "$profile"
# shellcheck disable=SC2086
cmake -S . -B "$build" -DCMAKE_CXX_FLAGS="$generate" -DCMAKE_EXE_LINKER_FLAGS="$generate" $flags >/dev/null
cmake --build "$build" --target bench perft_bench -j "$jobs" >/dev/null

echo "== training: bench, then perft on tests/data/perft/bench.epd"
"$build/bench/bench" | tail -n 2
"$build/bench/perft_bench" tests/data/perft/bench.epd | tail -n 1
if [ "$compiler" != GNU ]; then "$merge" merge -output="$profile/kelvaris.profdata" "$profile"/*.profraw; fi

echo "== build with the profile"
# shellcheck disable=SC2086
cmake -S . -B "$build" -DCMAKE_CXX_FLAGS="$use" -DCMAKE_EXE_LINKER_FLAGS="" $flags >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
signature=$("$build/bench/bench" | sed -n 's/^Bench: \([0-9]*\) nodes$/\1/p')
expected=$(sed -n 's/.*kSignature = \([0-9]*\);.*/\1/p' tests/search/bench_signature_test.cpp)
echo "$build/kelvaris built; Bench: $signature nodes"
[ "$signature" = "$expected" ] || { echo "pgo.sh: the bench signature should be $expected" >&2; exit 1; }
