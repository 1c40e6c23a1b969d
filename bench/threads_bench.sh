#!/usr/bin/env bash
# Search speed at several numbers of threads, over UCI, in one run.
#
#   bench/threads_bench.sh [-t THREADS] [-m MS] [-D DEPTH] [-H MB] [-r RUNS] [-s SEARCH] [-e ENGINE] [-k DIR]
#
# Builds the current working tree (uncommitted edits included) in the default
# portable Release configuration in a temporary build directory, or takes the
# engine binary given with -e, and runs bench/threads_bench.py on it: for each
# thread count in THREADS (default "1 2 4 8") a fresh engine with that many
# Threads, Hash MB megabytes (default 256) and no book searches every bench
# position (bench/bench_positions.h) from cleared tables, twice:
#   (a) "go infinite", stopped after MS milliseconds (default 3000): the
#       nodes per second of all threads, as the last report counts them, and
#       their ratio to the first count;
#   (b) "go depth DEPTH" (default 12): the wall time on the "info depth DEPTH"
#       line, and the first count's time over this one's (the speed-up), and
#       the nodes of all threads on that line as a ratio to the first count's.
# Prints both tables with the median and geometric mean of the ratios, and
# the load before and after. Threads are not pinned; run it on an otherwise
# idle machine with at least as many cores as the largest count.
#   -r RUNS  every figure is the median of RUNS searches (default 1)
#   -s NAME  the search, classic (default) or extended
#   -k DIR   keep the build in DIR and reuse it on the next run
# JOBS sets the build's parallelism (default 3).
set -euo pipefail

threads="1 2 4 8" movetime=3000 depth=12 hash=256 runs=1 search=classic engine="" keep=""
while getopts "t:m:D:H:r:s:e:k:h" opt; do
    case $opt in
        t) threads=$OPTARG ;;
        m) movetime=$OPTARG ;;
        D) depth=$OPTARG ;;
        H) hash=$OPTARG ;;
        r) runs=$OPTARG ;;
        s) search=$OPTARG ;;
        e) engine=$OPTARG ;;
        k) keep=$OPTARG ;;
        *) sed -n '2,24s/^# \{0,1\}//p' "$0"; exit 2 ;;
    esac
done
jobs=${JOBS:-3}
cpu=0   # common.sh wants one; the threads here are not pinned

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/common.sh"

if [ -z "$engine" ]; then
    work_folder "$keep"
    echo "building the current tree in $work" >&2
    release_build "$root" "$work" kelvaris
    engine=$work/kelvaris
fi
[ -x "$engine" ] || { echo "threads_bench.sh: no engine at $engine" >&2; exit 2; }

echo "cores: $(nproc 2>/dev/null || echo unknown)"
load
python3 "$root/bench/threads_bench.py" "$engine" "$root/bench/bench_positions.h" \
    --threads "$threads" --movetime "$movetime" --depth "$depth" --hash "$hash" --runs "$runs" --search "$search"
load
