#!/bin/sh
# Plays the self-play games the WDL model is fitted to: the engine against
# itself in headless xboard matches (tools/match.sh), varied in the first
# eight moves so that games differ, several matches at once, then counts
# score, ply and result into tools/wdl/data.csv and fits the model.
#
#   tools/wdl/play.sh [GAMES-PER-MATCH [MATCHES [ENGINE]]]
#
# Defaults: 500 games a match, 2 matches at once, build/kelvaris; 2 s + 0.05 s
# a game. The games stay in $WDL_DIR (default /tmp/kelvaris-wdl).
set -eu
cd "$(dirname "$0")/../.."
games=${1:-500}
matches=${2:-2}
engine=${3:-build/kelvaris}
dir=${WDL_DIR:-/tmp/kelvaris-wdl}
mkdir -p "$dir"
engine=$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")
i=1
while [ "$i" -le "$matches" ]; do
    tools/match.sh -d "$dir/match$i" "$engine -variety 30" "$engine -variety 30" "$games" -- -tc 0:02 -inc 0.05 \
        >"$dir/match$i.out" 2>&1 &
    i=$((i + 1))
done
wait
tools/wdl/extract.py "$dir"/match*/games.pgn >tools/wdl/data.csv
tools/wdl/fit.py tools/wdl/data.csv
