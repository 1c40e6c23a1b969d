#!/usr/bin/env bash
# Makes the tuner's data: self-play games of the engine at a fixed number of
# nodes a move, their quiet positions without duplicates, shuffled, each then
# scored by Debian's stockfish (label.py).
#
# usage: tools/tune/make_data.sh [-j JOBS] [-g GAMES] [-n NODES] [-d DEPTH] [-x] [-s] OUT-DIR
#   -j JOBS   engines at once (default 2)
#   -g GAMES  games in all (default 6000)
#   -n NODES  nodes a move in the games (default 20000)
#   -d DEPTH  stockfish's depth for each position (default 8)
#   -x        the games played by the extended search (default: the classic one)
#   -s        self-play only: OUT-DIR/positions.txt without stockfish scores
# Writes OUT-DIR/positions.txt (FEN | result | -) and OUT-DIR/data.txt
# (FEN | result | stockfish's expected score), both for White. The build
# directory is $BUILD (default build); stockfish is /usr/games/stockfish.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
jobs=2 games=6000 nodes=20000 depth=8 selfOnly=0 search=classic
while getopts "j:g:n:d:xsh" opt; do
  case $opt in
    j) jobs=$OPTARG ;;
    g) games=$OPTARG ;;
    n) nodes=$OPTARG ;;
    d) depth=$OPTARG ;;
    x) search=extended ;;
    s) selfOnly=1 ;;
    *) sed -n '6,14s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { sed -n '6,14s/^# \{0,1\}//p' "$0" >&2; exit 2; }
out=$1
build=${BUILD:-$here/build}
selfplay=$build/tools/tune/selfplay
[ -x "$selfplay" ] || { echo "make_data.sh: build $selfplay first (cmake --build $build --target selfplay)" >&2; exit 1; }
mkdir -p "$out/raw"

start=$SECONDS
echo "self-play: $games games of the $search search at $nodes nodes a move, $jobs at once"
pids=()
for i in $(seq "$jobs"); do
  share=$(( games / jobs + (i <= games % jobs ? 1 : 0) ))
  "$selfplay" "$share" "$nodes" "$i" "$search" >"$out/raw/selfplay-$i.txt" 2>"$out/raw/selfplay-$i.log" &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done
cat "$out"/raw/selfplay-*.log
# One line per position (board, side, castling), in an order fixed by a seed.
cat "$out"/raw/selfplay-*.txt | awk -F'|' '{ split($1, f, " "); k = f[1] " " f[2] " " f[3]; if (!(k in seen)) { seen[k] = 1; print } }' |
  shuf --random-source=<(yes kelvaris) >"$out/positions.txt"
echo "positions: $(wc -l <"$out/positions.txt") quiet and distinct, $((SECONDS - start)) s"
[ "$selfOnly" -eq 1 ] && exit 0

python3 "$here/tools/tune/label.py" -j "$jobs" -d "$depth" <"$out/positions.txt" >"$out/data.txt"
echo "scored: $(wc -l <"$out/data.txt") positions at depth $depth, $((SECONDS - start)) s in all"
