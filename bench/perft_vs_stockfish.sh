#!/bin/sh
# Perft speed of kelvaris against stockfish on the same positions, in one run.
# Usage: bench/perft_vs_stockfish.sh [-n RUNS] [-960] [build-dir] [file.epd]
# kelvaris is timed inside perft_bench (perft only, no start-up). stockfish is
# timed from the shell by the arrival of its "Nodes searched" lines, so
# neither figure holds a start-up. The two take turns entry by entry.
# Ratio = kelvaris / stockfish: below 1.0 kelvaris is faster.
# With -n RUNS (default 1) the two programs take turns RUNS times and every
# figure is the median over the runs (the ratio is the median of each run's
# ratio), which steadies the result on a loaded machine.
# With -960 the positions are Chess960 ones (X-FEN or Shredder-FEN rights):
# both programs count them so, stockfish with UCI_Chess960; for example
# "bench/perft_vs_stockfish.sh -960 build tests/data/perft/chess960.epd"
# compares every count of the Chess960 suite.
set -eu

runs=1 chess960="" sfvariant=""
while [ $# -gt 0 ]; do
    case $1 in
        -n) runs=$2; shift 2 ;;
        -960) chess960=-960; sfvariant='setoption name UCI_Chess960 value true\n'; shift ;;
        *) break ;;
    esac
done
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
epd=${2:-$here/../tests/data/perft/bench.epd}
bench=$build/bench/perft_bench
sf=${STOCKFISH:-/usr/games/stockfish}

[ -x "$bench" ] || { echo "no $bench: build the tree first (cmake --build $build)" >&2; exit 2; }
[ -r "$epd" ] || { echo "cannot read $epd" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

if [ ! -x "$sf" ]; then
    echo "stockfish not found at $sf: kelvaris figures only"
    "$bench" -q $chess960 "$epd" || status=$?
    exit $status
fi

# One entry per ";Dn count", in file order, as perft_bench counts them.
entries=$(awk '!/^#/ && /;/ {
    fen = $0; sub(/ *;.*/, "", fen)
    rest = $0
    while (match(rest, /;D[0-9]+ [0-9]+/)) {
        split(substr(rest, RSTART + 2, RLENGTH - 2), a, " ")
        print a[1] "|" a[2] "|" fen
        rest = substr(rest, RSTART + RLENGTH)
    }
}' "$epd")

# One stockfish process per entry: a "go perft 1" first, then the entry;
# each "Nodes searched" line is stamped as it arrives, so the entry's time is
# the gap between the two stamps, without the start-up. Prints "seconds nodes".
stockfish_entry() {  # depth fen
    printf "${sfvariant}"'position startpos\ngo perft 1\nposition fen %s\ngo perft %s\nquit\n' "$2" "$1" | "$sf" |
        while IFS= read -r line; do
            case $line in "Nodes searched: "*) echo "$(date +%s%N) ${line#Nodes searched: }" ;; esac
        done | awk 'NR == 1 { last = $1; next } { printf "%.4f %s\n", ($1 - last) / 1e9, $2 }'
}

# The two programs take turns entry by entry, so that both see the same load.
# kelvaris runs perft_bench on a one-entry file; its "kelvaris <n> <nodes>
# <seconds>[ MISMATCH]" line becomes "seconds nodes". One file per run.
i=1
while [ "$i" -le "$runs" ]; do
    : >"$work/kel.$i"
    : >"$work/sf.$i"
    echo "$entries" | while IFS='|' read -r depth expected fen; do
        echo "$fen ;D$depth $expected" >"$work/one.epd"
        k=$("$bench" -q $chess960 "$work/one.epd" | awk '{ print $4, $3 }')
        echo "${k:-0 refused}" >>"$work/kel.$i"
        s=$(stockfish_entry "$depth" "$fen")
        echo "${s:-0 none}" >>"$work/sf.$i"
    done
    i=$((i + 1))
done
printf '%3s %4s %12s %10s %10s %7s  %s\n' '#' 'D' 'nodes' 'kelvaris' 'stockfish' 'ratio' 'position'
echo "$entries" | awk -F'|' -v work="$work" -v runs="$runs" '
    function median(v, n,    i, j, t) {
        for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    {
        depth = $1; expected = $2; fen = $3
        note = ""
        for (r = 1; r <= runs; r++) {
            getline kl < (work "/kel." r); split(kl, k, " ")
            getline sl < (work "/sf." r); split(sl, s, " ")
            kt[r] = k[1]; st[r] = s[1]; rt[r] = s[1] > 0 ? k[1] / s[1] : 0
            if (k[2] != expected && note !~ /kelvaris/) { note = note "  kelvaris count " k[2] " wrong"; bad = 1 }
            if (s[2] != expected && note !~ /stockfish/) note = note "  stockfish count " s[2]
            ksum[r] += k[1]; ssum[r] += s[1]
        }
        printf "%3d %4s %12s %9.3fs %9.3fs %7.2f  %s%s\n", NR, "D" depth, expected, median(kt, runs), median(st, runs), median(rt, runs), fen, note
    }
    END {
        for (r = 1; r <= runs; r++) { a[r] = ksum[r]; b[r] = ssum[r]; c[r] = ssum[r] > 0 ? ksum[r] / ssum[r] : 0 }
        printf "total %22s %9.3fs %9.3fs %7.2f\n", "", median(a, runs), median(b, runs), median(c, runs)
        if (runs > 1) printf "(medians over %d alternating runs)\n", runs
        exit bad
    }' || status=1
exit $status
