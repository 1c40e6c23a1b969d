#!/usr/bin/env bash
# Play a match between two xboard engines with xboard as a headless referee,
# then print the score from the first engine's point of view.
#
# usage: tools/match.sh [-h] [-d DIR] [-p] [-t SECONDS] [-v VARIANT] [ENGINE [OPPONENT [GAMES]]] [-- XBOARD-OPTION...]
#   ENGINE    first engine command (default: $KELVARIS, else build/kelvaris);
#             relative paths in a command are taken from the current directory
#   OPPONENT  second engine command (default: "setarch -R fairymax")
#             either command with the prefix "uci:" is a UCI engine, which
#             xboard runs through polyglot (-fUCI / -sUCI)
#   GAMES     number of games, colours alternating (default 2)
#   -d DIR    working directory: the first engine runs in DIR, the opponent in
#             DIR/opponent; games.pgn, xboard.debug and xboard.out go to DIR
#             (default: a new directory under /tmp)
#   -p        pondering on for both engines (default off)
#   -t SECS   kill the match after SECS seconds (default: no limit)
#   -v NAME   play the variant NAME, e.g. fischerandom (Chess960: xboard
#             draws a start position for each game); an xboard engine must
#             announce it (kelvaris: "build/kelvaris -features full"), a UCI
#             engine gets it through polyglot (UCI_Chess960)
#   -h        print this help and exit
#   after --  xboard options, e.g. -tc 0:05 -inc 0.1 | -mps 40 -tc 1 | -st 0:01
#             (default -tc 0:05 -inc 0.1); -st and -tc take minutes[:seconds]
# Several matches can run at once: each gets its own X display, HOME and DIR.
# Exit status: 0 when xboard finished the match normally (and after -h), 1
# otherwise, 2 when an engine command cannot be started at all or an option
# is unknown (the help then goes to standard error).
set -u
export PATH="$PATH:/usr/games"

here=$(cd "$(dirname "$0")/.." && pwd)
# The help is the comment at the top of this file, whatever its length.
usage() { awk 'NR == 1 { next } !/^#/ { exit } { sub(/^# ?/, ""); print }' "$0"; }
dir="" ponder=-xponder limit=0 variant=()
while getopts "d:pt:v:h" opt; do
  case $opt in
    d) dir=$OPTARG ;;
    p) ponder=-ponder ;;
    t) limit=$OPTARG ;;
    v) variant=(-variant "$OPTARG") ;;
    h) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
# getopts takes a "--" that follows the options as its own end mark, so
# "-d DIR -- -st 0:01" arrives here without it: then there are no positional
# arguments and everything left is for xboard.
last=$((OPTIND - 1))
xb_only=0
[ "$last" -gt 0 ] && [ "${!last}" = "--" ] && xb_only=1
shift "$last"
pos=()
if [ "$xb_only" -eq 0 ]; then
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do pos+=("$1"); shift; done
  [ $# -gt 0 ] && shift
fi
xbopts=("$@")
[ ${#xbopts[@]} -eq 0 ] && xbopts=(-tc 0:05 -inc 0.1)

first=${pos[0]:-${KELVARIS:-$here/build/kelvaris}}
second=${pos[1]:-setarch -R fairymax}
games=${pos[2]:-2}
uciopts=()
case $first in uci:*) first=${first#uci:}; uciopts+=(-fUCI) ;; esac
case $second in uci:*) second=${second#uci:}; uciopts+=(-sUCI) ;; esac

# The engines run in other directories: a word of a command that names a
# file by a relative path (build/kelvaris) is made absolute here.
absolute() {
  local w words res=()
  read -ra words <<<"$1"
  for w in "${words[@]}"; do
    case $w in
      /* | -*) ;;
      */*) [ -e "$w" ] && w=$(cd "$(dirname "$w")" && pwd)/$(basename "$w") ;;
    esac
    res+=("$w")
  done
  echo "${res[*]}"
}
first=$(absolute "$first")
second=$(absolute "$second")
# A program that cannot start is no crash of a game: say so before starting.
for cmd in "$first" "$second"; do
  prog=${cmd%% *}
  command -v "$prog" >/dev/null 2>&1 || { echo "match.sh: cannot run $prog (from \"$cmd\")" >&2; exit 2; }
done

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
# xboard names the players in games.pgn. kelvaris keeps the name it announces
# ("Kelvaris 5.3.2 QZ"): its book learns from games that carry it, so a
# match's games.pgn can serve as kelbook.pgn. Other engines get the short name.
names=()
case $fname in kelvaris*) ;; *) names+=(-fn "$fname") ;; esac
case $sname in kelvaris*) ;; *) names+=(-sn "$sname") ;; esac

if [ -z "$dir" ]; then
  dir=$(mktemp -d /tmp/match.XXXXXX)
fi
mkdir -p "$dir/opponent" "$dir/home"
dir=$(cd "$dir" && pwd -P)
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

# Each engine starts through a small script that notes its pid and then
# execs the engine in that same process, so xboard's signals reach it.
for r in first second; do
  cmd=$first; [ $r = second ] && cmd=$second
  printf '#!/bin/sh\necho $$ >>"%s/%s.pids"\nexec %s\n' "$dir" "$r" "$cmd" >"$dir/$r.sh"
  chmod +x "$dir/$r.sh"
  : >"$dir/$r.pids"
done

HOME=$dir/home DISPLAY=:$display xboard -noGUI -xexit -autoCallFlag true \
  -matchPause 300 -saveSettingsOnExit false -soundProgram "" "$ponder" \
  -mg "$games" -fcp "$dir/first.sh" -fd "$dir" -scp "$dir/second.sh" -sd "$dir/opponent" \
  ${names[@]+"${names[@]}"} \
  -sgf "$pgn" -debug -nameOfDebugFile "$dbg" ${uciopts[@]+"${uciopts[@]}"} ${variant[@]+"${variant[@]}"} "${xbopts[@]}" \
  </dev/null >"$out" 2>&1 &
xb_pid=$!

# Watch the engines: xboard only notices a dead engine when it next writes
# to it or its clock runs out.  A death not preceded by xboard sending
# "quit" to that engine is a crash; it ends the match at once.
declare -A seen=() role=() died=([first]=0 [second]=0) crash=([first]=0 [second]=0)
alive() {
  [ -r "/proc/$1/stat" ] || return 1
  local st; st=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
  [ -n "$st" ] && [ "$st" != Z ] && [ "$st" != X ]
}
start=$SECONDS
while alive "$xb_pid"; do
  for r in first second; do
    for p in $(cat "$dir/$r.pids"); do
      [ -n "${seen[$p]:-}" ] || { seen[$p]=1; role[$p]=$r; }
    done
  done
  for p in "${!role[@]}"; do
    alive "$p" && continue
    r=${role[$p]}; unset "role[$p]"
    died[$r]=$((died[$r] + 1))
    sleep 0.3   # let xboard log a quit it has just sent
    alive "$xb_pid" || break 2
    if [ "${died[$r]}" -gt "$(grep -c -E "^[0-9]+ >$r ?: quit" "$dbg")" ]; then
      crash[$r]=$((crash[$r] + 1))
      echo "match.sh: the $r engine (pid $p) died during a game" >>"$out"
      cleanup
      break 2
    fi
  done
  if [ "$limit" -gt 0 ] && [ $((SECONDS - start)) -ge "$limit" ]; then
    echo "match.sh: stopped after $limit s" >>"$out"
    cleanup
    break
  fi
  sleep 0.2
done
wait "$xb_pid" 2>/dev/null
xb_rc=$?
xb_pid=""
# Deaths the watcher missed (an engine that never got going) xboard reports.
for r in first second; do
  if [ "${crash[$r]}" -eq 0 ] && grep -s -q -E "(Error writing to|Error reading from|Failed to start) $r chess program|$r chess program \(.*\) exited unexpectedly" "$out" "$dbg"; then
    crash[$r]=1
  fi
done

# Results come from the debug log rather than the PGN, which leaves out
# games that ended before a move was made.  Each game starts with
# "New game (N): ... (w)" (or "(b)"): the first engine's colour.  The first
# "result" sent to the first engine gives its result and the reason.  The
# game a crash cut short (result "*") is lost by the engine that crashed.
touch "$dbg"
xs=$(sed -n 's/.*final score \([0-9]*-[0-9]*-[0-9]*\).*/\1/p' "$out")
awk -v xs="$xs" -v F="$fname" -v S="$sname" -v n="$games" -v cf="${crash[first]}" -v cs="${crash[second]}" '
  function score(res, reason,   loser) {
    played++
    if (res == "*" && (cf || cs) && !charged) {
      charged = 1
      if (cf) l++; else w++
      return
    }
    if (res == "1/2-1/2") d++
    else if ((res == "1-0" && fw) || (res == "0-1" && !fw)) w++
    else if (res == "1-0" || res == "0-1") l++
    else u++
    loser = 0
    if (res == "1-0") loser = fw ? 2 : 1
    if (res == "0-1") loser = fw ? 1 : 2
    if (!loser) return
    if (reason ~ /Forfeit due to (invalid|illegal) move/) forfeit[loser]++
    if (reason ~ /False illegal-move claim/) claim[loser]++
    if (reason ~ /(White|Black) wins on time|flag fell/) flag[loser]++
  }
  /^New game \([0-9]+\):.*\((w|b)\)$/ {
    if (open) score("*", "")
    fw = ($0 ~ /\(w\)$/); open = 1; next
  }
  open && /^[0-9]+ >first : result / {
    res = $5; reason = $0; sub(/^[^{]*/, "", reason)
    score(res, reason); open = 0
  }
  END {
    if (open) score("*", "")
    w += 0; d += 0; l += 0
    printf "Score of %s vs %s: W %d D %d L %d", F, S, w, d, l
    if (u) printf " unfinished %d", u
    printf " (%d of %d games)", played, n
    if (played) printf " %.1f%%", 100 * (w + d / 2) / played
    printf "\n"
    if (xs != "" && xs != w "-" l "-" d) printf "warning: xboard counted W-L-D %s\n", xs
    printf "%s: invalid-move forfeits %d, false illegal-move claims %d, losses on time %d, crashes %d\n", F, forfeit[1], claim[1], flag[1], cf
    printf "%s: invalid-move forfeits %d, false illegal-move claims %d, losses on time %d, crashes %d\n", S, forfeit[2], claim[2], flag[2], cs
  }' "$dbg"
echo "games: $pgn  log: $dbg"
if [ "$xb_rc" -ne 0 ]; then
  echo "match.sh: xboard exited with status $xb_rc: $(grep -v '^$' "$out" | head -n 3 | tr '\n' ' ')" >&2
  exit 1
fi
