# Shared by the benchmark scripts that build trees and compare their runs:
# source it after setting cpu (the core to pin to) and jobs (build parallelism).

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
pin=()
command -v taskset >/dev/null 2>&1 && pin=(taskset -c "$cpu")

# Release build of SOURCE-DIR in BUILD-DIR, without the tests, of the given
# targets, with extra CMake options after "--".
#   release_build SOURCE-DIR BUILD-DIR TARGET... [-- CMAKE-OPTION...]
release_build() {
    local src=$1 dir=$2 targets=()
    shift 2
    while [ $# -gt 0 ] && [ "$1" != -- ]; do targets+=(--target "$1"); shift; done
    [ $# -gt 0 ] && shift
    cmake -S "$src" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DKELVARIS_TESTS=OFF "$@" >/dev/null
    cmake --build "$dir" "${targets[@]}" -j "$jobs" >/dev/null
}

# The figures bench prints: nodes per second and the signature.
bench_nps() { sed -n 's/.*Nodes\/second: \([0-9]*\).*/\1/p' <<<"$1"; }
bench_signature() { sed -n 's/^Bench: \([0-9]*\) nodes$/\1/p' <<<"$1"; }

# Sets work: the folder KEEP (made if need be and kept for the next run), or
# a fresh one removed when the script exits.
#   work_folder [KEEP]
work_folder() {
    if [ -n "${1:-}" ]; then
        mkdir -p "$1"
        work=$(cd "$1" && pwd)
    else
        work=$(mktemp -d)
        trap 'rm -rf "$work"' EXIT
    fi
}

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
load() { echo "load: $(uptime | sed 's/.*load average: //')"; }
