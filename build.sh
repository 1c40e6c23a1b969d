#!/bin/sh
# The front door: builds kelvaris with CMake and installs the build tools first
# when they are missing (as root, with apt-get); otherwise says in one line
# what to install.
#
#   ./build.sh run [ENGINE-ARGS]  build the engine and start it in this directory
#   ./build.sh test               build everything and run every test
#   ./build.sh build              build everything, run nothing
#   ./build.sh deb                the Debian package, out/kelvaris_<version>_<arch>.deb
#   ./build.sh web [test|serve]   the browser build in build-web/site (web/README.md)
#
# BUILD names the build directory (default build; build-deb for the package,
# DEB_BUILD), JOBS the parallel jobs (default: every core), CMAKE_FLAGS adds
# options when it configures, e.g. CMAKE_FLAGS=-DKELVARIS_WERROR=ON.  An
# existing build directory is reused with whatever generator and build type
# configured it.
set -eu
cd "$(dirname "$0")"

usage() { sed -n '6,10s/^# \{0,1\}//p' "$0" >&2; exit 2; }
[ $# -gt 0 ] || usage
what=$1
shift
case $what in run | test | build | deb) ;; web) exec web/build.sh "${1:-build}" ;; *) usage ;; esac

build=${BUILD:-build}
# The package has a build directory of its own: installed under /usr, with
# Debian's hardening flags and without the tests.
if [ "$what" = deb ]; then build=${DEB_BUILD:-build-deb}; fi
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cache=$build/CMakeCache.txt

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
case $what in
    test | build) gtest_found || need libgtest-dev GoogleTest ;;
    deb)
        if ! have dpkg-buildflags || ! have dpkg-shlibdeps; then need dpkg-dev dpkg-dev; fi
        have file || need file file ;;
esac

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
opts="" gen=""
if [ ! -f "$cache" ]; then
    opts="-DCMAKE_BUILD_TYPE=Release"
    case $tool in ninja) gen=Ninja ;; make) gen="Unix Makefiles" ;; esac
fi
case $what in test | build) opts="$opts -DKELVARIS_TESTS=ON" ;; esac
# CMAKE_FLAGS and opts are split into words, without globbing.
# shellcheck disable=SC2086
configure() { set -f; cmake -S . -B "$build" ${gen:+-G "$gen"} $opts ${CMAKE_FLAGS:-} "$@"; set +f; }

if [ "$what" = run ]; then
    # Build messages go to stderr: stdout belongs to the engine.
    configure >&2
    cmake --build "$build" --target kelvaris -j "$jobs" >&2
    case $build in /*) exe=$build/kelvaris ;; *) exe=./$build/kelvaris ;; esac
    echo "kelvaris: try xboard, new, e2e4, go, quit" >&2
    exec "$exe" "$@"
fi

if [ "$what" = deb ]; then
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
    ldflags=$(dpkg-buildflags --get LDFLAGS)
    configure -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DKELVARIS_TESTS=OFF \
        -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
    cmake --build "$build" -j "$jobs"
    (cd "$build" && rm -f ./*.deb && cpack -G DEB)
    mkdir -p out
    for deb in "$build"/*.deb; do cp "$deb" out/; done
    deb=out/${deb##*/}
    echo "build.sh: $deb"
    if have lintian; then lintian "$deb"; fi
    exit 0
fi

configure
cmake --build "$build" -j "$jobs"
[ "$what" = build ] && exit 0
cd "$build"
exec ctest --output-on-failure --no-tests=error -j "$jobs"
