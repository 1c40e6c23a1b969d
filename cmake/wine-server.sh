#!/usr/bin/env bash
# Start or stop a persistent wineserver for running Windows test binaries
# under ctest.  Usage: wine-server.sh start|stop
# WINEPREFIX comes from the environment, defaulting to ./wineprefix (ctest
# runs fixtures in the build tree).  Everything wine prints goes to
# $WINEPREFIX.log, and nothing keeps ctest's pipes open, so ctest never
# waits on the background server.
set -u
export WINEPREFIX="${WINEPREFIX:-$PWD/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"  # no Mono/Gecko prompts
unset DISPLAY
log="$WINEPREFIX.log"

case "${1:-}" in
  start)
    mkdir -p "$(dirname "$WINEPREFIX")"
    {
      echo "== start $(date '+%F %T') prefix $WINEPREFIX"
      # Creating a prefix takes ~9 s, updating an existing one ~2.5 s: skip that.
      if [ ! -f "$WINEPREFIX/system.reg" ]; then
        # A persistent server left from an interrupted run would keep the
        # wait below from ever returning.
        wineserver -k
        wineboot -i
        wineserver -w
      fi
      setsid wineserver -p &
      # The server forks itself; give the new one a moment before using it.
      sleep 0.2
      wine cmd /c exit
      echo "== ready, rc $?"
    } </dev/null >>"$log" 2>&1
    [ -f "$WINEPREFIX/system.reg" ] || { echo "wine prefix not created, see $log" >&2; exit 1; }
    ;;
  stop)
    wineserver -k </dev/null >>"$log" 2>&1
    exit 0
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
