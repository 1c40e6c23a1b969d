#!/usr/bin/env bash
# Play a match between two xboard engines with xboard as a headless referee,
# then print the score from the first engine's point of view.
#
# usage: tools/match.sh [-d DIR] [-p] [-t SECONDS] [ENGINE [OPPONENT [GAMES]]] [-- XBOARD-OPTION...]
#   ENGINE    first engine command (default: $KELVARIS, else build/kelvaris)
#   OPPONENT  second engine command (default: "setarch -R fairymax")
#   GAMES     number of games, colours alternating (default 2)
#   -d DIR    working directory: the first engine runs in DIR, the opponent in
#             DIR/opponent; games.pgn, xboard.debug and xboard.out go to DIR
#             (default: a new directory under /tmp)
#   -p        pondering on for both engines (default off)
#   -t SECS   kill the match after SECS seconds (default: no limit)
#   after --  xboard options, e.g. -tc 0:05 -inc 0.1 | -mps 40 -tc 1 | -st 1
#             (default -tc 0:05 -inc 0.1)
# Several matches can run at once: each gets its own X display, HOME and DIR.
# Exit status: 0 when xboard finished the match normally, 1 otherwise.
set -u
export PATH="$PATH:/usr/games"

here=$(cd "$(dirname "$0")/.." && pwd)
dir="" ponder=-xponder limit=0
while getopts "d:pt:h" opt; do
  case $opt in
    d) dir=$OPTARG ;;
    p) ponder=-ponder ;;
    t) limit=$OPTARG ;;
    *) sed -n '2,18s/^# \{0,1\}//p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
pos=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do pos+=("$1"); shift; done
[ $# -gt 0 ] && shift
xbopts=("$@")
[ ${#xbopts[@]} -eq 0 ] && xbopts=(-tc 0:05 -inc 0.1)

first=${pos[0]:-${KELVARIS:-$here/build/kelvaris}}
second=${pos[1]:-setarch -R fairymax}
games=${pos[2]:-2}

# A short name for the PGN tags: the program, without setarch/nice and options.
short_name() {
  local w
  for w in $1; do
    case $w in setarch|nice|taskset|-*) continue ;; esac
    basename "$w"; return
  done
}
fname=$(short_name "$first")
sname=$(short_name "$second")
[ "$fname" = "$sname" ] && sname="$sname-2"

if [ -z "$dir" ]; then
  dir=$(mktemp -d /tmp/match.XXXXXX)
fi
mkdir -p "$dir/opponent" "$dir/home"
dir=$(cd "$dir" && pwd)
pgn=$dir/games.pgn dbg=$dir/xboard.debug out=$dir/xboard.out
rm -f "$pgn" "$dbg" "$out" "$dir/display"

xvfb_pid="" xb_pid=""
cleanup() {
  if [ -n "$xb_pid" ] && kill -0 "$xb_pid" 2>/dev/null; then
    local kids; kids=$(pgrep -P "$xb_pid")
    kill "$xb_pid" $kids 2>/dev/null
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A private X server; it writes its display number to fd 3 once ready.
Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$dir/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
display=$(tr -dc 0-9 <"$dir/display")
[ -n "$display" ] || { echo "match.sh: Xvfb did not start, see $dir/xvfb.log" >&2; exit 1; }

HOME=$dir/home DISPLAY=:$display xboard -noGUI -xexit -autoCallFlag true \
  -matchPause 300 -saveSettingsOnExit false -soundProgram "" "$ponder" \
  -mg "$games" -fcp "$first" -fd "$dir" -fn "$fname" \
  -scp "$second" -sd "$dir/opponent" -sn "$sname" \
  -sgf "$pgn" -debug -nameOfDebugFile "$dbg" "${xbopts[@]}" \
  </dev/null >"$out" 2>&1 &
xb_pid=$!
start=$SECONDS
while kill -0 "$xb_pid" 2>/dev/null; do
  if [ "$limit" -gt 0 ] && [ $((SECONDS - start)) -ge "$limit" ]; then
    echo "match.sh: stopped after $limit s" >>"$out"
    cleanup
    break
  fi
  sleep 0.5
done
wait "$xb_pid" 2>/dev/null
xb_rc=$?
xb_pid=""

# An engine that dies takes the match down: xboard reports it once, naming
# the engine as first or second chess program.
crashed() {
  grep -s -c -E "(Error writing to|Error reading from|Failed to start) $1 chess program|$1 chess program \(.*\) exited unexpectedly" "$out" "$dbg" \
    | awk -F: '{ n += $NF } END { print (n > 0) }'
}

touch "$pgn"
awk -v F="$fname" -v S="$sname" -v n="$games" -v cf="$(crashed first)" -v cs="$(crashed second)" '
  function flush(   fw, res, loser) {
    if (white == "") return
    fw = (white == F)
    res = result
    played++
    if (res == "1/2-1/2") d++
    else if ((res == "1-0" && fw) || (res == "0-1" && !fw)) w++
    else if (res == "1-0" || res == "0-1") l++
    else u++
    # The side that lost, as first (1) or second (2) engine.
    loser = 0
    if (res == "1-0") loser = fw ? 2 : 1
    if (res == "0-1") loser = fw ? 1 : 2
    if (loser) {
      if (text ~ /Forfeit due to (invalid|illegal) move/) forfeit[loser]++
      if (text ~ /False illegal-move claim/) claim[loser]++
      if (text ~ /(White|Black) wins on time|flag fell/) flag[loser]++
    }
    white = ""; text = ""; result = ""
  }
  /^\[Event / { flush() }
  /^\[White "/ { white = $0; sub(/^\[White "/, "", white); sub(/"\]$/, "", white); next }
  /^\[Result "/ { result = $0; sub(/^\[Result "/, "", result); sub(/"\]$/, "", result); next }
  /^\[/ { next }
  { text = text " " $0 }
  END {
    flush()
    printf "Score of %s vs %s: W %d D %d L %d", F, S, w, d, l
    if (u) printf " unfinished %d", u
    printf " (%d of %d games)", played, n
    if (played) printf " %.1f%%", 100 * (w + d / 2) / played
    printf "\n"
    printf "%s: invalid-move forfeits %d, false illegal-move claims %d, losses on time %d, crashes %d\n", F, forfeit[1], claim[1], flag[1], cf
    printf "%s: invalid-move forfeits %d, false illegal-move claims %d, losses on time %d, crashes %d\n", S, forfeit[2], claim[2], flag[2], cs
  }' "$pgn"
echo "games: $pgn  log: $dbg"
if [ "$xb_rc" -ne 0 ]; then
  echo "match.sh: xboard exited with status $xb_rc: $(grep -v '^$' "$out" | head -n 3 | tr '\n' ' ')" >&2
  exit 1
fi
