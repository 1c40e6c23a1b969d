#!/usr/bin/env bash
# Builds the release binaries: Release configuration, tests off, stripped with
# the target's own strip, copied to out/<target>/kelvaris[.exe].  For each one
# it prints the size and the feature line the binary answers to "xboard",
# running it through its emulator, so a binary that does not start shows here.
#
#   tools/release.sh [target...]     default: all targets below
#
# Targets: x86_64-linux-gnu (this machine's compiler), x86_64-linux-gnu-v2
# (x86-64-v2: popcnt and SSE4.2, faster in search; for processors from about
# 2009 on), i686-linux-gnu, arm-linux-gnueabihf, x86_64-w64-mingw32.
# macOS is not built here: build it on a Mac with `cmake -DCMAKE_BUILD_TYPE=Release`.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/out
jobs=$(nproc 2>/dev/null || echo 2)
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)

all=(x86_64-linux-gnu x86_64-linux-gnu-v2 i686-linux-gnu arm-linux-gnueabihf x86_64-w64-mingw32)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

wine_started=0
stop_wine() {
    if [ $wine_started = 1 ]; then WINEPREFIX=$out/build/wineprefix cmake/wine-server.sh stop; fi
}
trap stop_wine EXIT

# The command line that runs a target's binary on this machine.
runner() {
    case $1 in
        arm-linux-gnueabihf) echo "qemu-arm -L /usr/arm-linux-gnueabihf" ;;
        i686-linux-gnu)
            # The i686 toolchain probed whether the kernel runs i686 itself.
            if grep -q '^KELVARIS_I686_RUNS_NATIVE:BOOL=ON' "$out/build/$1/CMakeCache.txt"; then echo ""
            else echo "qemu-i386 -L /usr/i686-linux-gnu"; fi ;;
        x86_64-w64-mingw32) echo "env WINEPREFIX=$out/build/wineprefix WINEDEBUG=-all wine" ;;
        *) echo "" ;;
    esac
}

summary=()
for t in "${targets[@]}"; do
    opts=(-DCMAKE_BUILD_TYPE=Release -DKELVARIS_TESTS=OFF)
    exe=kelvaris
    strip=strip
    case $t in
        x86_64-linux-gnu) ;;
        x86_64-linux-gnu-v2) opts+=(-DKELVARIS_POPCNT=ON) ;;
        i686-linux-gnu | arm-linux-gnueabihf) strip=$t-strip ;;
        x86_64-w64-mingw32) strip=$t-strip; exe=kelvaris.exe ;;
        *) echo "release.sh: unknown target $t (known: ${all[*]})" >&2; exit 2 ;;
    esac
    [ -f "cmake/$t.cmake" ] && opts+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/$t.cmake")

    echo "== $t"
    build=$out/build/$t
    cmake -S . -B "$build" "${generator[@]}" "${opts[@]}" >/dev/null
    cmake --build "$build" --target kelvaris -j "$jobs" >/dev/null
    mkdir -p "$out/$t"
    "$strip" -o "$out/$t/$exe" "$build/$exe"

    if [ $t = x86_64-w64-mingw32 ] && [ $wine_started = 0 ]; then
        WINEPREFIX=$out/build/wineprefix cmake/wine-server.sh start
        wine_started=1
    fi
    # "xboard" alone draws the feature line; end of input then ends the engine.
    # shellcheck disable=SC2046
    features=$(cd "$out/$t" && printf 'xboard\n' | $(runner $t) ./$exe 2>&1 | head -n 1 | tr -d '\r')
    size=$(wc -c <"$out/$t/$exe")
    echo "   out/$t/$exe  $size bytes"
    echo "   $features"
    case $features in
        "feature "*) ;;
        *) echo "release.sh: $t did not answer with its feature line" >&2; exit 1 ;;
    esac
    summary+=("$(printf '%-22s %9s bytes  %s' "$t" "$size" "$features")")
done

echo
printf '%s\n' "${summary[@]}"
