#!/bin/sh
# Plays the self-play games the WDL model of one search is fitted to: the
# engine against itself in headless xboard matches (tools/match.sh), varied
# in the first eight moves so that games differ, several matches at once,
# then counts score, ply and result into the search's data file and fits the
# model.
#
#   tools/wdl/play.sh [GAMES-PER-MATCH [MATCHES [ENGINE [SEARCH]]]]
#
# Defaults: 500 games a match, 2 matches at once, build/kelvaris, the classic
# search; 2 s + 0.05 s a game. SEARCH classic writes tools/wdl/data.csv,
# extended tools/wdl/data-extended.csv; the fit goes to standard output.
# The games stay in $WDL_DIR (default /tmp/kelvaris-wdl-SEARCH).
set -eu
cd "$(dirname "$0")/../.."
games=${1:-500}
matches=${2:-2}
engine=${3:-build/kelvaris}
search=${4:-classic}
case $search in
    classic) data=tools/wdl/data.csv ;;
    extended) data=tools/wdl/data-extended.csv ;;
    *) echo "play.sh: SEARCH is classic or extended" >&2; exit 2 ;;
esac
dir=${WDL_DIR:-/tmp/kelvaris-wdl-$search}
mkdir -p "$dir"
engine=$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")
i=1
while [ "$i" -le "$matches" ]; do
    tools/match.sh -d "$dir/match$i" "$engine -search $search -variety 30" "$engine -search $search -variety 30" \
        "$games" -- -tc 0:02 -inc 0.05 >"$dir/match$i.out" 2>&1 &
    i=$((i + 1))
done
wait
tools/wdl/extract.py "$dir"/match*/games.pgn >"$data"
tools/wdl/fit.py "$data"
