#!/bin/sh
# The front door: builds kelvaris with CMake and installs the build tools first
# when they are missing (as root, with apt-get); otherwise says in one line
# what to install.
#
#   ./build.sh run [ENGINE-ARGS]  build the engine and start it in this directory
#   ./build.sh test               build everything and run every test
#   ./build.sh build              build everything, run nothing
#
# BUILD names the build directory (default build), JOBS the parallel jobs
# (default: every core), CMAKE_FLAGS adds options when it configures, e.g.
# CMAKE_FLAGS=-DKELVARIS_WERROR=ON.  An existing build directory is reused
# with whatever generator and build type configured it.
set -eu
cd "$(dirname "$0")"

build=${BUILD:-build}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cache=$build/CMakeCache.txt

usage() { sed -n '6,8s/^# \{0,1\}//p' "$0" >&2; exit 2; }
[ $# -gt 0 ] || usage
what=$1
shift
case $what in run | test | build) ;; *) usage ;; esac

have() { command -v "$1" >/dev/null 2>&1; }
cached() { if [ -f "$cache" ]; then sed -n "s/^$1:[A-Z]*=//p" "$cache"; fi; }

# A cache whose compiler has gone (or was never found) cannot build: start again.
if [ -f "$cache" ]; then
    cxx=$(cached CMAKE_CXX_COMPILER)
    case $cxx in
        "" | *NOTFOUND*) rm -f "$cache" ;;
        *) have "$cxx" || rm -f "$cache" ;;
    esac
fi

# The generator's build tool: the cached generator's, else Ninja or make,
# whichever is here, else Ninja once it is installed.
generator=$(cached CMAKE_GENERATOR)
case $generator in
    Ninja*) tool=ninja ;;
    "Unix Makefiles") tool="make" ;;
    "") if have ninja; then tool=ninja; elif have make; then tool="make"; else tool=ninja; fi ;;
    *) tool="" ;;
esac

gtest_found() {
    for f in /usr/lib/*/cmake/GTest/GTestConfig.cmake /usr/lib*/cmake/GTest/GTestConfig.cmake \
             /usr/local/lib*/cmake/GTest/GTestConfig.cmake /opt/homebrew/lib/cmake/GTest/GTestConfig.cmake \
             /usr/src/googletest/CMakeLists.txt; do
        [ -f "$f" ] && return 0
    done
    have pkg-config && pkg-config --exists gtest
}

# What is missing, as Debian packages and as names for other systems.
pkgs="" names=""
need() { pkgs="$pkgs $1"; names="$names, $2"; }
have cmake || need cmake cmake
have "${CXX:-c++}" || have g++ || have clang++ || need g++ "a C++17 compiler"
case $tool in
    ninja) have ninja || need ninja-build ninja ;;
    make) have make || need make make ;;
esac
if [ "$what" != run ] && ! gtest_found; then need libgtest-dev GoogleTest; fi

if [ -n "$pkgs" ]; then
    if [ "$(id -u)" = 0 ] && have apt-get; then
        echo "build.sh: installing$pkgs" >&2
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q >&2
        # shellcheck disable=SC2086
        apt-get install -y -q --no-install-recommends $pkgs >&2
    elif have apt-get; then
        echo "build.sh: missing ${names#, }; install them with: sudo apt-get install$pkgs" >&2
        exit 1
    else
        echo "build.sh: missing ${names#, }; install them with your package manager (on Debian: apt-get install$pkgs)" >&2
        exit 1
    fi
fi

# A new directory gets Release and the tool found above; an existing one keeps
# its own settings, CMAKE_FLAGS aside.
opts=""
if [ ! -f "$cache" ]; then
    opts="-DCMAKE_BUILD_TYPE=Release"
    case $tool in ninja) opts="$opts -G Ninja" ;; make) opts="$opts -G \"Unix Makefiles\"" ;; esac
fi
[ "$what" = run ] || opts="$opts -DKELVARIS_TESTS=ON"

if [ "$what" = run ]; then
    # Build messages go to stderr: stdout belongs to the engine.
    eval "cmake -S . -B \"\$build\" $opts ${CMAKE_FLAGS:-}" >&2
    cmake --build "$build" --target kelvaris -j "$jobs" >&2
    case $build in /*) exe=$build/kelvaris ;; *) exe=./$build/kelvaris ;; esac
    echo "kelvaris: try xboard, new, e2e4, go, quit" >&2
    exec "$exe" "$@"
fi

eval "cmake -S . -B \"\$build\" $opts ${CMAKE_FLAGS:-}"
cmake --build "$build" -j "$jobs"
[ "$what" = build ] && exit 0
cd "$build"
exec ctest --output-on-failure --no-tests=error -j "$jobs"
