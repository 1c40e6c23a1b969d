#!/usr/bin/env bash
# Checks the Debian package as a user meets it.  Run it as root on a Debian 12
# system that may get packages installed and removed, best a scratch root
# made for it (it installs man-db, xboard and xvfb for its checks):
#
#   tools/deb-check.sh out/kelvaris_<version>_<arch>.deb
#
# It installs the package with apt-get and lists what came with it, checks
# that kelvaris is on a user's PATH and answers "xboard" with its feature
# line, that "man kelvaris" shows the page, that xboard finds the engine
# through its plugin file and plays a game with it by that name, and then
# purges the package and checks that none of its files is left.
# Exit status: 0 when every check passed.
set -uo pipefail
if [ $# -ne 1 ] || [ ! -f "$1" ]; then sed -n '6p' "$0" >&2; exit 2; fi
[ "$(id -u)" = 0 ] || { echo "deb-check.sh: run it as root" >&2; exit 2; }
deb=$(realpath "$1")
export DEBIAN_FRONTEND=noninteractive
failed=0
check() {
  local what=$1; shift
  if "$@"; then echo "ok    $what"; else echo "FAIL  $what"; failed=1; fi
}
user=kvplayer
as_user() { su -l "$user" -c "$1"; }
installed() { dpkg-query -W -f='${binary:Package}\n' | sort; }

apt-get update -q >/dev/null

echo "== install"
installed >/tmp/deb-check.before
apt-get install -y -q "$deb" >/tmp/deb-check.apt 2>&1 || { cat /tmp/deb-check.apt; exit 1; }
installed >/tmp/deb-check.after
pulled=$(comm -13 /tmp/deb-check.before /tmp/deb-check.after | tr '\n' ' ')
echo "newly installed: $pulled"
check "the package pulls nothing else" [ "$pulled" = "kelvaris " ]
dpkg -L kelvaris >/tmp/deb-check.files

echo "== engine"
id "$user" >/dev/null 2>&1 || useradd -m "$user"
where=$(as_user 'command -v kelvaris')
echo "kelvaris on a user's PATH: $where"
check "kelvaris is on the PATH" [ -n "$where" ]
features=$(as_user "printf 'xboard\nquit\n' | kelvaris" | head -n 1)
echo "answer to xboard: $features"
check "it answers xboard with its feature line" \
  grep -q '^feature setboard=1 myname="Kelvaris .*" colors=0 analyze=0 done=1$' <<<"$features"

echo "== manual page"
apt-get install -y -q --no-install-recommends man-db >/dev/null 2>&1
page=$(as_user 'MANWIDTH=80 man kelvaris 2>/tmp/deb-check.man' | col -b)
echo "$page" | head -n 4
check "man kelvaris shows the page" grep -q 'kelvaris - console chess engine' <<<"$page"
check "man reports no warnings" [ ! -s /tmp/deb-check.man ]

echo "== xboard"
apt-get install -y -q --no-install-recommends xboard xvfb >/dev/null 2>&1
work=$(as_user 'mktemp -d')
Xvfb -displayfd 3 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=$(tr -dc 0-9 <"$work/display")
# A one-game match between two engines picked by their names in xboard's
# list (-fe, -se), 10 s a side.
match() {
  as_user "cd $work && DISPLAY=:$display timeout 120 xboard -noGUI -xexit -autoCallFlag true \
    -matchPause 300 -saveSettingsOnExit true -soundProgram '' -mg 1 -fe kelvaris -se kelvaris \
    -tc 0:10 -inc 0 -sgf game$1.pgn -debug -nameOfDebugFile xboard.debug$1" >"$work/xboard$1.out" 2>&1
}
# The first start of xboard for a user adds the engines of the plugin
# directory to the user's list (-autoInstall in /etc/xboard/xboard.conf) and
# saves it; the name is looked up before that, so this start plays its
# default engines, if it can.  The second start finds the engine by name.
match 1
echo "first start: $(grep -m 1 -o 'StartChildProcess.*' "$work/xboard.debug1")"
entry=$(as_user 'sed -n "/^-firstChessProgramNames/,/^}/p" ~/.xboardrc' | grep -i kelvaris)
echo "xboard's engine list: $entry"
check "xboard lists the engine from its plugin file" [ -n "$entry" ]
match 2
kill "$xvfb" 2>/dev/null
started=$(grep -m 2 -o 'StartChildProcess.*' "$work/xboard.debug2")
echo "$started"
check "xboard started the engine by its list entry" grep -q '/usr/games/kelvaris' <<<"$started"
result=$(grep -m 1 "^\\[Result" "$work/game2.pgn" 2>/dev/null)
echo "game: $result"
check "the game was played to a result" grep -q -E '"(1-0|0-1|1/2-1/2)"' <<<"$result"

echo "== purge"
apt-get remove --purge -y -q kelvaris >/dev/null 2>&1
check "the package is gone" sh -c '! dpkg-query -W kelvaris >/dev/null 2>&1'
left=""
while read -r path; do
  [ "$path" = /. ] && continue
  [ -e "$path" ] || continue
  # A directory that another package owns too stays, as it should.
  [ -d "$path" ] && dpkg -S "$path" >/dev/null 2>&1 && continue
  left="$left $path"
done </tmp/deb-check.files
echo "left behind:${left:- nothing}"
check "removing it leaves nothing behind" [ -z "$left" ]
check "no dpkg records are left" sh -c '! ls /var/lib/dpkg/info/kelvaris.* >/dev/null 2>&1'

exit $failed
