#!/usr/bin/env bash
# Search speed of this tree against an earlier commit, in one run.
#
#   bench/compare_bench.sh [-n RUNS] [-c CPU] [-k DIR] [BASE-REF]
#
# Builds BASE-REF (default e99438d) in a temporary git worktree and the
# current working tree (uncommitted edits included) in a temporary build
# directory, both in the default portable Release configuration, then runs
# their `bench` one after the other RUNS times (default 7), pinned to one
# core (default 7) when taskset is there. Prints each pair and the median of
# the ratios current / base of the nodes per second that bench reports, and
# of the whole-process times base / current. Both must print the same
# signature; the script says so and exits 1 when they differ.
#   -k DIR  keep the two builds in DIR (DIR/base, DIR/current) and reuse them
#           on the next run instead of building in a temporary directory
# JOBS sets the build's parallelism (default 3).
set -euo pipefail

runs=7 cpu=7 keep=""
while getopts "n:c:k:h" opt; do
    case $opt in
        n) runs=$OPTARG ;;
        c) cpu=$OPTARG ;;
        k) keep=$OPTARG ;;
        *) sed -n '2,17s/^# \{0,1\}//p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
base_ref=${1:-e99438d}
jobs=${JOBS:-3}

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/common.sh"

if [ -n "$keep" ]; then
    mkdir -p "$keep"
    work=$(cd "$keep" && pwd)
else
    work=$(mktemp -d)
fi
src=$work/base-src
cleanup() {
    if git -C "$root" worktree list --porcelain | grep -qx "worktree $src"; then
        git -C "$root" worktree remove --force "$src"
    fi
    [ -n "$keep" ] || rm -rf "$work"
}
trap cleanup EXIT

if [ ! -x "$work/base/bench/bench" ]; then
    echo "building $base_ref"
    git -C "$root" worktree add --detach "$src" "$base_ref" >/dev/null 2>&1
    release_build "$src" "$work/base" bench
fi
echo "building the current tree"
release_build "$root" "$work/current" bench

# One bench run: prints "nodes-per-second seconds signature".
run() {
    local start end out
    start=$(date +%s%N)
    out=$("${pin[@]}" "$1/bench/bench")
    end=$(date +%s%N)
    echo "$(bench_nps "$out")" "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')" \
         "$(bench_signature "$out")"
}

load
printf '%3s %12s %12s %7s   %9s %9s %7s\n' run 'base nps' 'current nps' ratio 'base s' 'current s' ratio
ratios=() tratios=() status=0
for i in $(seq 1 "$runs"); do
    read -r bn bt bs < <(run "$work/base")
    read -r cn ct cs < <(run "$work/current")
    if [ "$bs" != "$cs" ]; then
        echo "signatures differ: base $bs, current $cs"
        status=1
    fi
    r=$(awk -v a="$bn" -v b="$cn" 'BEGIN { printf "%.3f", b / a }')
    tr=$(awk -v a="$bt" -v b="$ct" 'BEGIN { printf "%.3f", a / b }')
    ratios+=("$r")
    tratios+=("$tr")
    printf '%3d %12s %12s %7s   %9s %9s %7s\n' "$i" "$bn" "$cn" "$r" "$bt" "$ct" "$tr"
done
echo "signature: current $cs, base $bs"
echo "median speed-up (nodes per second, current / base): $(median "${ratios[@]}")"
echo "median speed-up (process time, base / current):     $(median "${tratios[@]}")"
load
exit $status
