#!/bin/sh
# Perft speed of kelvaris against stockfish on the same positions, in one run.
# Usage: bench/perft_vs_stockfish.sh [build-dir] [file.epd]
# kelvaris is timed inside perft_bench (perft only, no start-up). stockfish is
# timed from the shell by the arrival of its "Nodes searched" lines in one
# process, so neither figure holds a start-up.
# Ratio = kelvaris / stockfish: below 1.0 kelvaris is faster.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
epd=${2:-$here/../tests/data/perft/bench.epd}
bench=$build/bench/perft_bench
sf=${STOCKFISH:-/usr/games/stockfish}

[ -x "$bench" ] || { echo "no $bench: build the tree first (cmake --build $build)" >&2; exit 2; }
[ -r "$epd" ] || { echo "cannot read $epd" >&2; exit 2; }

kel=$(mktemp)
trap 'rm -f "$kel"' EXIT
status=0
"$bench" -q "$epd" >"$kel" || status=$?

if [ ! -x "$sf" ]; then
    echo "stockfish not found at $sf: kelvaris figures only"
    cat "$kel"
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

# One stockfish process for all entries: a "go perft 1" first, then each
# entry; every "Nodes searched" line is stamped as it arrives, so the time
# of an entry is the gap to the stamp before it, without any start-up.
sfout=$(mktemp)
trap 'rm -f "$kel" "$sfout"' EXIT
{
    echo 'position startpos'
    echo 'go perft 1'
    echo "$entries" | while IFS='|' read -r depth expected fen; do
        echo "position fen $fen"
        echo "go perft $depth"
    done
    echo quit
} | "$sf" | while IFS= read -r line; do
    case $line in "Nodes searched: "*) echo "$(date +%s%N) ${line#Nodes searched: }" ;; esac
done >"$sfout"

printf '%3s %4s %12s %10s %10s %7s  %s\n' '#' 'D' 'nodes' 'kelvaris' 'stockfish' 'ratio' 'position'
echo "$entries" | awk -F'|' -v kel="$kel" -v sfo="$sfout" '
    BEGIN { getline prev < sfo; split(prev, p, " "); last = p[1] }
    {
        depth = $1; expected = $2; fen = $3
        getline kl < kel; split(kl, k, " ")
        getline sl < sfo; split(sl, s, " ")
        ssec = (s[1] - last) / 1e9; last = s[1]
        note = ""
        if (k[3] != expected) note = note "  kelvaris count " k[3] " wrong"
        if (s[2] != expected) note = note "  stockfish count " s[2]
        printf "%3d %4s %12s %9.3fs %9.3fs %7.2f  %s%s\n", NR, "D" depth, expected, k[4], ssec, k[4] / ssec, fen, note
        kt += k[4]; st += ssec
    }
    END { printf "total %22s %9.3fs %9.3fs %7.2f\n", "", kt, st, kt / st }'
exit $status
