#!/usr/bin/env bash
# The browser build's speed against the native one, in one run, with the
# page's size and the time from loading it to the engine's first move.
#
#   bench/web_bench.sh [-n RUNS] [-l LOADS] [-c CPU] [-k DIR]
#
# Builds the tree natively (portable Release) and for the web (web/build.sh),
# then runs bench/web_bench.mjs: pinned to one core (default 7) when taskset
# is there, bench natively, in a node worker thread and in a headless
# Chromium Web Worker, RUNS times each in turn (default 3), and the engine's
# own UCI search over the bench positions the same way; it prints the nodes
# per second, their ratios to native and the signatures (which must agree;
# the script exits 1 when they do not). Then, on every core, the size of each
# file of the site and LOADS page loads (default 5) timed to the engine's
# first move.
#   -k DIR  keep the builds in DIR (DIR/native, DIR/web) and reuse them
# JOBS sets the build's parallelism (default 3).
set -euo pipefail

runs=3 loads=5 cpu=7 keep=""
while getopts "n:l:c:k:h" opt; do
    case $opt in
        n) runs=$OPTARG ;;
        l) loads=$OPTARG ;;
        c) cpu=$OPTARG ;;
        k) keep=$OPTARG ;;
        *) sed -n '2,16s/^# \{0,1\}//p' "$0"; exit 2 ;;
    esac
done
jobs=${JOBS:-3}

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/common.sh"

work_folder "$keep"

echo "building native and web in $work" >&2
release_build "$root" "$work/native" kelvaris bench
BUILD_WEB="$work/web" JOBS=$jobs "$root/web/build.sh" build >/dev/null
load
"${pin[@]}" node "$root/bench/web_bench.mjs" --native "$work/native" --web "$work/web" --runs "$runs" --part speed
node "$root/bench/web_bench.mjs" --native "$work/native" --web "$work/web" --loads "$loads" --part page
