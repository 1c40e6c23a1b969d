#!/bin/sh
# The web build: the engine compiled to a Web Worker (kelvaris.js + .wasm)
# and the page that plays it, in one folder that any static server can serve.
#
#   web/build.sh [build]   build into build-web/site
#   web/build.sh test      build, then the worker protocol test (node) and
#                          the page test (headless Chromium); screenshots go
#                          to build-web/screenshots
#   web/build.sh serve     build, then serve build-web/site on PORT (8000)
#
# As root it installs what is missing with apt-get (emscripten, nodejs, npm;
# chromium for the test) and the page's pinned packages with npm ci.
# BUILD_WEB names the output folder (default build-web), JOBS the parallel
# jobs, CMAKE_FLAGS adds options when it configures (as for build.sh). The glue leans on emscripten 3.1.6's Asyncify runtime; another
# version is refused unless KELVARIS_EMSCRIPTEN_ANY=1.
set -eu
web=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$web")
cd "$root"

what=${1:-build}
case $what in build | test | serve) ;; *) sed -n '5,11s/^# \{0,1\}//p' "$0" >&2; exit 2 ;; esac

out=${BUILD_WEB:-build-web}
case $out in /*) ;; *) out=$root/$out ;; esac
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
expected_emscripten=3.1.6

have() { command -v "$1" >/dev/null 2>&1; }

pkgs=""
have emcc || pkgs="$pkgs emscripten"
have node || pkgs="$pkgs nodejs"
have npm || pkgs="$pkgs npm"
have cmake || pkgs="$pkgs cmake"
have ninja || have make || pkgs="$pkgs ninja-build"
if [ "$what" = test ] && [ -z "${CHROMIUM:-}" ] && ! have chromium; then pkgs="$pkgs chromium"; fi
if [ -n "$pkgs" ]; then
    if [ "$(id -u)" = 0 ] && have apt-get; then
        echo "web/build.sh: installing$pkgs" >&2
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q >&2
        # shellcheck disable=SC2086
        apt-get install -y -q --no-install-recommends $pkgs >&2
    else
        echo "web/build.sh: missing$pkgs; install them with: sudo apt-get install$pkgs" >&2
        exit 1
    fi
fi

version=$(emcc --version | sed -n '1s/.* \([0-9][0-9]*\.[0-9][0-9]*\.[0-9][0-9]*\).*/\1/p')
if [ "$version" != "$expected_emscripten" ]; then
    if [ "${KELVARIS_EMSCRIPTEN_ANY:-0}" = 1 ]; then
        echo "web/build.sh: emscripten ${version:-of unknown version}, not $expected_emscripten: trying it (KELVARIS_EMSCRIPTEN_ANY=1)" >&2
    else
        echo "web/build.sh: emscripten ${version:-of unknown version} found; the worker glue is written for $expected_emscripten's Asyncify (set KELVARIS_EMSCRIPTEN_ANY=1 to try another)" >&2
        exit 1
    fi
fi
# Debian's emscripten runs its JS optimizer with node, which finds acorn here.
if [ -d /usr/share/nodejs ]; then export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}; fi

# The page's packages, exactly as the lock file has them.
if [ ! -d "$web/node_modules" ] || [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
    (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
fi

cmake_dir=$out/cmake
# A new directory gets Release and Ninja (or make); an existing one keeps its
# settings, CMAKE_FLAGS aside. Link-time optimisation and bulk memory were
# measured here and changed nothing: the plain Release flags it is.
gen=""
if [ ! -f "$cmake_dir/CMakeCache.txt" ]; then
    if have ninja; then gen=Ninja; else gen="Unix Makefiles"; fi
fi
# shellcheck disable=SC2086
emcmake cmake -S "$root" -B "$cmake_dir" ${gen:+-G "$gen"} -DCMAKE_BUILD_TYPE=Release -DKELVARIS_TESTS=OFF \
    ${CMAKE_FLAGS:-} >/dev/null
cmake --build "$cmake_dir" --target kelvaris bench -j "$jobs"

site=$out/site
mkdir -p "$site" "$out/bench"
cp "$cmake_dir/kelvaris.js" "$cmake_dir/kelvaris.wasm" "$site/"
cp "$cmake_dir/bench/bench.js" "$cmake_dir/bench/bench.wasm" "$out/bench/"
node "$web/page/build.mjs" "$site"
echo "web/build.sh: $site" >&2

case $what in
    test)
        export KELVARIS_WEB_SITE="$site" KELVARIS_WEB_SCREENSHOTS="$out/screenshots"
        cd "$web"
        exec node --test --test-concurrency=1 test/page_logic.test.mjs test/protocol.test.mjs test/page.test.mjs
        ;;
    serve)
        exec node "$web/test/serve.mjs" "$site" "${PORT:-8000}"
        ;;
esac
