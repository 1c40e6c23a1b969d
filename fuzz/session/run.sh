#!/bin/sh
# Runs the session fuzzer of BUILD (built with the tests) against BUILD's
# engine for SECONDS, with stockfish as its oracle; extra arguments go to
# session_fuzz (--patience 3 for a sanitizer build, --seed S to replay).
# Prints every finding and the figures of the run; exit status 1 on any
# finding, 2 when something it needs is missing.
# Usage: fuzz/session/run.sh BUILD SECONDS [session_fuzz options]
set -u
[ $# -ge 2 ] || { echo "usage: $0 BUILD SECONDS [options]" >&2; exit 2; }
build=$1
seconds=$2
shift 2
fuzzer=$build/fuzz/session/session_fuzz
engine=$build/kelvaris
oracle=$(command -v stockfish || echo /usr/games/stockfish)
[ -x "$fuzzer" ] || { echo "no $fuzzer: build $build with the tests" >&2; exit 2; }
[ -x "$engine" ] || { echo "no $engine" >&2; exit 2; }
[ -x "$oracle" ] || { echo "no stockfish (apt-get install stockfish)" >&2; exit 2; }
exec "$fuzzer" --engine "$engine" --oracle "$oracle" --seconds "$seconds" "$@"
