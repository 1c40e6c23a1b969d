#!/bin/sh
# Runs every fuzz target of a KELVARIS_FUZZ build (fen, book, loop for the
# xboard loop, uci for the UCI loop) for SECONDS each, starting from the seeds
# in fuzz/corpus/<target> and growing a working corpus in the build directory
# (the repository's seeds are never written). Prints each
# target's executions and coverage; exit status 1 on any finding (a crash, a
# sanitizer report, a failed self-check, a timeout or running out of memory),
# whose input is kept as BUILD/fuzz-findings/<target>-crash-... .
# Usage: fuzz/run.sh BUILD SECONDS [TARGET...]   (default: every fuzz_* built)
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=$2
shift 2
targets=$*
if [ -z "$targets" ]; then
    for b in "$build"/fuzz/fuzz_*; do
        [ -x "$b" ] && targets="$targets ${b##*/fuzz_}"
    done
fi
[ -n "$targets" ] || { echo "no fuzz targets in $build/fuzz" >&2; exit 1; }
mkdir -p "$build/fuzz-findings"
failed=""
for t in $targets; do
    bin=$build/fuzz/fuzz_$t
    [ -x "$bin" ] || { echo "no $bin" >&2; failed="$failed $t"; continue; }
    work=$build/fuzz-corpus/$t
    mkdir -p "$work"
    log=$build/fuzz-$t.log
    echo "== fuzz_$t for $seconds s"
    dict=""
    [ -f "$here/$t.dict" ] && dict="-dict=$here/$t.dict"
    # shellcheck disable=SC2086
    # From an empty directory: the loop's "new" looks for a book file there.
    # The files a target writes (the book file, the UCI output) go there too.
    run=$build/fuzz-run/$t
    rm -rf "$run"
    mkdir -p "$run"
    (cd "$run" && TMPDIR=$run exec "$bin" "$work" "$here/corpus/$t" $dict -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
        -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$t-") >"$log" 2>&1
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
    echo "fuzz_$t: ${runs:-?} executions, ${cov:-cov: ?} edges, exit status $status"
    if [ $status -ne 0 ]; then
        tail -n 40 "$log"
        failed="$failed $t"
    fi
done
[ -z "$failed" ] || { echo "fuzzing found faults in:$failed (inputs in $build/fuzz-findings)" >&2; exit 1; }
