#!/bin/sh
# Line coverage of the engine's own sources by each fuzz target's corpus:
# builds the targets once more with clang's source-based coverage (in
# BUILD-cov), runs every input of the corpus once, and prints llvm-cov's
# totals over the engine's libraries (platform/ to uci/), per target and for
# all together. The corpus is the working one that fuzz/run.sh grew in
# BUILD/fuzz-corpus/<target>, plus the seeds.
# Usage: fuzz/coverage.sh [BUILD]   (default build-fuzz; needs llvm-profdata, llvm-cov)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-fuzz}
cov=$build-cov
jobs=${JOBS:-3}
cmake -S "$here" -B "$cov" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DKELVARIS_FUZZ=ON -DKELVARIS_TESTS=OFF \
    "-DCMAKE_CXX_FLAGS=-fprofile-instr-generate -fcoverage-mapping" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate" >/dev/null
cmake --build "$cov" -j "$jobs" --target fuzz_targets >/dev/null
sources=""
for d in platform board movegen eval search game book session xboard uci; do sources="$sources $here/$d"; done
bins=""
profiles=""
for bin in "$cov"/fuzz/fuzz_*; do
    t=${bin##*/fuzz_}
    rm -f "$cov/$t".profraw
    mkdir -p "$build/fuzz-corpus/$t"
    LLVM_PROFILE_FILE="$cov/$t.profraw" "$bin" -runs=0 "$build/fuzz-corpus/$t" "$here/fuzz/corpus/$t" \
        >/dev/null 2>&1 || true
    llvm-profdata merge -o "$cov/$t.profdata" "$cov/$t.profraw"
    inputs=$(find "$build/fuzz-corpus/$t" "$here/fuzz/corpus/$t" -type f | wc -l)
    echo "== fuzz_$t over $inputs inputs: regions, functions, lines, branches (total, missed, cover)"
    # shellcheck disable=SC2086
    llvm-cov report "$bin" -instr-profile="$cov/$t.profdata" $sources | tail -1
    bins="$bins $bin"
    profiles="$profiles $cov/$t.profdata"
done
# shellcheck disable=SC2086
llvm-profdata merge -o "$cov/all.profdata" $profiles
# shellcheck disable=SC2086
set -- $bins
first=$1
shift
objects=""
for b in "$@"; do objects="$objects -object $b"; done
echo "== all targets together (llvm-cov report ... for the lines of each file)"
# shellcheck disable=SC2086
llvm-cov report "$first" $objects -instr-profile="$cov/all.profdata" $sources | tail -1
