#!/usr/bin/env bash
# Play a build against a base build until a sequential test decides, with
# xboard as referee (tools/match.sh), and report the score as it goes.
#
# usage: tools/sprt.sh [-h] [-f] [-j JOBS] [-n GAMES] [-o FILE] [-l ELO0] [-u ELO1] [-a ALPHA] [-b BETA]
#                      [-d DIR] NEW BASE [-- XBOARD-OPTION...]
#   NEW, BASE  engine commands, e.g. "build/kelvaris -search extended"; "uci:" as in match.sh
#   -j JOBS    games at once, each a match.sh of two games (default 2)
#   -n GAMES   stop after this many games without a verdict (default 2000)
#   -f         play all GAMES whatever the test says (a fixed match, e.g. against
#              another engine); the ratio is still shown
#   -o FILE    openings, a PGN file; each is played twice, colours swapped
#              (default tools/openings/kelvaris-8ply.pgn)
#   -s N       start at the file's opening N + 1 (default 0), so that runs side
#              by side play different openings
#   -l, -u     the test's hypotheses H0: Elo = ELO0 and H1: Elo = ELO1 (default 0 and 5)
#   -a, -b     the error rates alpha and beta (default 0.05 each)
#   -d DIR     working directory (default: a new one under /tmp); results go to DIR/results
#   after --   xboard options (default -tc 0:02 -inc 0.02)
# Prints a line after every pair of games: W/D/L of NEW, its score, the Elo
# difference with a 95% interval and the log-likelihood ratio against its
# bounds; stops when the ratio crosses one ("H1 accepted": NEW is better by
# about ELO1; "H0 accepted": it is not better) or after GAMES games.
# The test is the generalised SPRT on the game scores (W = 1, D = 1/2, L = 0)
# with logistic Elo, the usual approximation for engine testing.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
usage() { awk 'NR == 1 { next } !/^#/ { exit } { sub(/^# ?/, ""); print }' "$0"; }
fixed=0 first=0 jobs=2 maxgames=2000 openings=$here/tools/openings/kelvaris-8ply.pgn elo0=0 elo1=5 alpha=0.05 beta=0.05 dir=""
while getopts "fs:j:n:o:l:u:a:b:d:h" opt; do
  case $opt in
    s) first=$OPTARG ;;
    f) fixed=1 ;;
    j) jobs=$OPTARG ;;
    n) maxgames=$OPTARG ;;
    o) openings=$OPTARG ;;
    l) elo0=$OPTARG ;;
    u) elo1=$OPTARG ;;
    a) alpha=$OPTARG ;;
    b) beta=$OPTARG ;;
    d) dir=$OPTARG ;;
    h) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] || { usage >&2; exit 2; }
new=$1 base=$2
shift 2
[ $# -gt 0 ] && [ "$1" = "--" ] && shift
xbopts=("$@")
[ ${#xbopts[@]} -eq 0 ] && xbopts=(-tc 0:02 -inc 0.02)
[ -r "$openings" ] || { echo "sprt.sh: no openings file $openings" >&2; exit 2; }
openings=$(cd "$(dirname "$openings")" && pwd)/$(basename "$openings")
count=$(grep -c '^\[Event ' "$openings")
[ "$count" -gt 0 ] || { echo "sprt.sh: $openings holds no games" >&2; exit 2; }

[ -n "$dir" ] || dir=$(mktemp -d /tmp/sprt.XXXXXX)
mkdir -p "$dir"
dir=$(cd "$dir" && pwd -P)
results=$dir/results
: >"$results"
echo "$first" >"$dir/next"
echo "sprt: $new vs $base, ${xbopts[*]}, $jobs at once, openings $openings ($count)"
echo "sprt: H0 Elo $elo0, H1 Elo $elo1, alpha $alpha, beta $beta; working in $dir"

# A worker plays pairs of games, each pair one opening with colours swapped,
# taking the openings in turn; each pair adds "W D L" (NEW's) to results.
worker() {
  local w=$1 k out
  while :; do
    k=$(flock "$dir/next" sh -c 'k=$(cat "$1"); echo $((k + 1)) >"$1"; echo "$k"' _ "$dir/next")
    [ "$((2 * (k - first)))" -lt "$maxgames" ] || return 0
    out=$("$here/tools/match.sh" -d "$dir/w$w" "$new" "$base" 2 -- "${xbopts[@]}" \
          -lgf "$openings" -lgi $((k % count + 1)) 2>&1)
    sed -n 's/^Score of .*: W \([0-9]*\) D \([0-9]*\) L \([0-9]*\).*/\1 \2 \3/p' <<<"$out" |
      flock "$results" tee -a "$results" >/dev/null
    grep -q -E "crashes [1-9]|forfeits [1-9]" <<<"$out" && echo "sprt: pair $k: $(grep -E 'crashes|forfeits' <<<"$out" | tr '\n' ' ')" >&2
    cp "$dir/w$w/games.pgn" "$dir/games-$k.pgn" 2>/dev/null
  done
}
pids=()
stop() {
  local p
  for p in "${pids[@]}"; do kill -- "-$p" 2>/dev/null || kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
trap stop EXIT
trap 'exit 1' INT TERM
set -m  # each worker in its own process group, so that stop ends its matches too
for w in $(seq 1 "$jobs"); do
  worker "$w" &
  pids+=($!)
done
set +m

# W D L, hypotheses and error rates in; a status line out, and "H0"/"H1" at the end when decided.
status() {
  awk -v e0="$elo0" -v e1="$elo1" -v a="$alpha" -v b="$beta" '
    { w += $1; d += $2; l += $3 }
    function sc(e) { return 1 / (1 + 10 ^ (-e / 400)) }
    function elo(s) { if (s <= 0) return -999; if (s >= 1) return 999; return -400 * log(1 / s - 1) / log(10) }
    END {
      n = w + d + l
      if (n == 0) { print "0 games"; exit }
      s = (w + d / 2) / n
      var = (w * (1 - s) ^ 2 + d * (0.5 - s) ^ 2 + l * s ^ 2) / n
      se = sqrt(var / n)
      lo = elo(s - 1.96 * se); hi = elo(s + 1.96 * se); e = elo(s)
      llr = 0
      if (var > 0) llr = n * (sc(e1) - sc(e0)) * (2 * s - sc(e0) - sc(e1)) / (2 * var)
      la = log(b / (1 - a)); ua = log((1 - b) / a)
      v = ""
      if (llr >= ua) v = " H1"
      else if (llr <= la) v = " H0"
      printf "games %d: W %d D %d L %d  score %.1f%%  Elo %+.1f [%+.1f, %+.1f]  LLR %.2f (%.2f, %.2f)%s\n", n, w, d, l, 100 * s, e, lo, hi, llr, la, ua, v
    }' "$results"
}

last=-1
verdict=""
while :; do
  n=$(awk '{ n += $1 + $2 + $3 } END { print n + 0 }' "$results")
  if [ "$n" != "$last" ]; then
    line=$(status)
    echo "${line% H[01]}"
    last=$n
    [ "$fixed" -eq 1 ] && line=${line% H[01]}
    case $line in
      *" H1") verdict="H1 accepted: $new is better (by about $elo1 Elo or more)"; break ;;
      *" H0") verdict="H0 accepted: $new is not better (by $elo1 Elo)"; break ;;
    esac
  fi
  alive=0
  for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
  [ "$alive" -eq 1 ] || break
  sleep 1
done
if [ -z "$verdict" ]; then
  line=$(status)
  [ "$(awk '{ n += $1 + $2 + $3 } END { print n + 0 }' "$results")" = "$last" ] || echo "${line% H[01]}"
  verdict="no verdict after $(awk '{ n += $1 + $2 + $3 } END { print n + 0 }' "$results") games"
fi
echo "sprt: $verdict"
