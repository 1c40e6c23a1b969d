#!/usr/bin/env bash
# What each build option is worth: builds the current tree in several
# configurations and times their bench and perft_bench in turns, pinned to one
# core, so that every configuration sees the same changes of load.
#
#   bench/build_options.sh [-n ROUNDS] [-c CPU] [-k DIR] [CONFIG...]
#
# Configurations (default: all): default (Release, -O3, portable x86-64), O2,
# lto, pgo (tools/pgo.sh), lto-pgo, v2 (-march=x86-64-v2), v3 (-march=x86-64-v3).
# Prints, per configuration, the median over ROUNDS (default 5) of each round's
# ratio to the default build: bench nodes per second (above 1: faster) and
# perft_bench time on tests/data/perft/bench.epd (default / this: above 1,
# faster). Every build must print the same bench signature.
#   -c CPU  the core to pin to (default 7)   -k DIR  keep the builds in DIR
# JOBS sets the build's parallelism (default 3).
set -euo pipefail

rounds=5 cpu=7 keep=""
while getopts "n:c:k:h" opt; do
    case $opt in
        n) rounds=$OPTARG ;;
        c) cpu=$OPTARG ;;
        k) keep=$OPTARG ;;
        *) sed -n '2,16s/^# \{0,1\}//p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(default O2 lto pgo lto-pgo v2 v3)
[ "${configs[0]}" = default ] || configs=(default "${configs[@]}")
export JOBS=${JOBS:-3}
jobs=$JOBS

root=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "$keep" ]; then mkdir -p "$keep"; work=$(cd "$keep" && pwd); else work=$(mktemp -d); fi
[ -n "$keep" ] || trap 'rm -rf "$work"' EXIT
. "$root/bench/common.sh"

plain() {  # dir cmake-options...
    local dir=$1
    shift
    release_build "$root" "$dir" bench perft_bench -- "$@"
}

for c in "${configs[@]}"; do
    dir=$work/$c
    echo "building $c"
    case $c in
        default) plain "$dir" ;;
        O2) plain "$dir" "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" ;;
        lto) plain "$dir" -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON ;;
        pgo) "$root/tools/pgo.sh" "$dir" >/dev/null ;;
        lto-pgo) CMAKE_FLAGS=-DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON "$root/tools/pgo.sh" "$dir" >/dev/null ;;
        v2) plain "$dir" -DKELVARIS_POPCNT=ON ;;
        v3) plain "$dir" -DCMAKE_CXX_FLAGS=-march=x86-64-v3 ;;
        *) echo "build_options.sh: unknown configuration $c" >&2; exit 2 ;;
    esac
done

load
declare -A nps secs sig
for r in $(seq 1 "$rounds"); do
    for c in "${configs[@]}"; do
        out=$("${pin[@]}" "$work/$c/bench/bench")
        nps[$c,$r]=$(bench_nps "$out")
        sig[$c]=$(bench_signature "$out")
        secs[$c,$r]=$("${pin[@]}" "$work/$c/bench/perft_bench" "$root/tests/data/perft/bench.epd" | awk '/^total/ { print $4 }')
    done
    echo "round $r of $rounds done"
done

status=0
printf '%-8s %12s %9s %10s %9s  %s\n' config 'bench nps' speed-up 'perft s' speed-up signature
for c in "${configs[@]}"; do
    b=() p=() bn=() ps=()
    for r in $(seq 1 "$rounds"); do
        b+=("$(awk -v x="${nps[$c,$r]}" -v d="${nps[default,$r]}" 'BEGIN { printf "%.3f", x / d }')")
        p+=("$(awk -v x="${secs[$c,$r]}" -v d="${secs[default,$r]}" 'BEGIN { printf "%.3f", d / x }')")
        bn+=("${nps[$c,$r]}")
        ps+=("${secs[$c,$r]}")
    done
    printf '%-8s %12s %9s %10s %9s  %s\n' "$c" "$(median "${bn[@]}")" "$(median "${b[@]}")" \
        "$(median "${ps[@]}")" "$(median "${p[@]}")" "${sig[$c]}"
    [ "${sig[$c]}" = "${sig[default]}" ] || status=1
done
load
[ $status = 0 ] || echo "the signatures differ" >&2
exit $status
