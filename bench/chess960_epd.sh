#!/bin/sh
# Writes the Chess960 perft suite: start positions and positions reached by
# random play with castling rights left (bench/chess960_positions), each with
# stockfish's counts (UCI_Chess960, "go perft") to the depths given.
# Usage: bench/chess960_epd.sh [build-dir] [starts] [played] [start-depth] [played-depth] [seed] >file.epd
# The suite in tests/data/perft/chess960.epd was made with the defaults.
# A tool, not a test: it needs stockfish.
set -eu

build=${1:-build}
starts=${2:-50}
played=${3:-50}
sdepth=${4:-6}
pdepth=${5:-5}
seed=${6:-960}
sf=${STOCKFISH:-/usr/games/stockfish}
gen=$build/bench/chess960_positions

[ -x "$gen" ] || { echo "no $gen: build the tree first (cmake --build $build)" >&2; exit 2; }
[ -x "$sf" ] || { echo "stockfish not found at $sf" >&2; exit 2; }

# "FEN ;D1 n ;D2 n ..." for each FEN on standard input, counted by one
# stockfish process up to depth $1.
counts() {
    tmp=$(mktemp)
    cat >"$tmp"
    {
        echo "setoption name UCI_Chess960 value true"
        while IFS= read -r fen; do
            d=1
            while [ "$d" -le "$1" ]; do
                echo "position fen $fen"
                echo "go perft $d"
                d=$((d + 1))
            done
        done <"$tmp"
        echo quit
    } | "$sf" | sed -n 's/^Nodes searched: //p' |
        awk -v depth="$1" -v fens="$tmp" '
            (NR - 1) % depth == 0 { getline fen < fens; line = fen " " }
            { line = line ";D" ((NR - 1) % depth + 1) " " $1 " " }
            NR % depth == 0 { sub(/ $/, "", line); print line }'
    rm -f "$tmp"
}

echo "# Chess960 perft: $starts start positions to D$sdepth and $played positions of random play (castling rights left) to D$pdepth, in Shredder-FEN; counts from stockfish with UCI_Chess960."
"$gen" starts "$starts" "$seed" | counts "$sdepth"
"$gen" played "$played" "$seed" | counts "$pdepth"
