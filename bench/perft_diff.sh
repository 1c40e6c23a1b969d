#!/bin/sh
# Differential perft against stockfish on random positions: random games and
# random men around the kings (en passant beside a just-stepped pawn in many),
# counted by stockfish's "go perft" and then by perft_bench against those counts
# (random_positions tells where stockfish is asked without the en-passant square).
# Usage: bench/perft_diff.sh [build-dir] [positions] [depth] [seed]
# Prints every position whose count differs; exit status 1 when any does.
# A tool, not a test: it needs stockfish.
set -eu

build=${1:-build}
count=${2:-1000}
depth=${3:-4}
seed=${4:-1}
sf=${STOCKFISH:-/usr/games/stockfish}
gen=$build/bench/random_positions
bench=$build/bench/perft_bench

for t in "$gen" "$bench"; do
    [ -x "$t" ] || { echo "no $t: build the tree first (cmake --build $build)" >&2; exit 2; }
done
[ -x "$sf" ] || { echo "stockfish not found at $sf" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$gen" "$count" "$seed" >"$tmp/pairs"
cut -d'|' -f1 "$tmp/pairs" >"$tmp/fens"
cut -d'|' -f2 "$tmp/pairs" >"$tmp/sffens"

# One stockfish process for the positions left, one "Nodes searched" line
# each. Stockfish dies on some positions no game reaches (seen: in check from
# a pawn other than the one that just stepped twice, with en passant set);
# such a position is left out and a new process goes on after it.
: >"$tmp/ref.epd"
skipped=0
total=$(wc -l <"$tmp/fens")
next=1
while [ "$next" -le "$total" ]; do
    tail -n +"$next" "$tmp/sffens" >"$tmp/left"
    ({
        while IFS= read -r fen; do
            echo "position fen $fen"
            echo "go perft $depth"
        done <"$tmp/left"
        echo quit
    } | "$sf" | sed -n 's/^Nodes searched: //p' >"$tmp/counts") 2>/dev/null || true
    got=$(wc -l <"$tmp/counts")
    tail -n +"$next" "$tmp/fens" | head -n "$got" | paste -d'|' - "$tmp/counts" |
        awk -F'|' -v d="$depth" '{ print $1 " ;D" d " " $2 }' >>"$tmp/ref.epd"
    next=$((next + got))
    if [ "$next" -le "$total" ]; then
        echo "stockfish failed on: $(sed -n "${next}p" "$tmp/fens")"
        skipped=$((skipped + 1))
        next=$((next + 1))
    fi
done

status=0
"$bench" -q "$tmp/ref.epd" >"$tmp/kel" 2>/dev/null || status=$?
bad=$(grep -c MISMATCH "$tmp/kel" || true)
grep MISMATCH "$tmp/kel" | while read -r _ n got _; do
    echo "position $n: kelvaris $got, $(sed -n "${n}p" "$tmp/ref.epd")"
done
echo "$count positions at depth $depth (seed $seed): $skipped left out, $bad differ from stockfish"
[ "$bad" -eq 0 ] && [ "$status" -eq 0 ]
