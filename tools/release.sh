#!/usr/bin/env bash
# Builds the release binaries: Release configuration, tests off, stripped with
# the target's own strip, copied to out/kelvaris-<version>-<platform>[.exe],
# with out/SHA256SUMS over every release file of that version in out/ (the
# .deb of ./build.sh deb too).  For each one it prints the size and the
# feature line the binary answers to "xboard", running it through its
# emulator, so a binary that does not start shows here.
#
#   tools/release.sh [target...]     default: all targets below
#
#   target               platform (file name)  for
#   x86_64-linux-gnu     linux-x86_64          64-bit x86 Linux
#   x86_64-linux-gnu-v2  linux-x86_64-v2       the same, x86-64-v2 processors
#   i686-linux-gnu       linux-i686            32-bit x86 Linux (static)
#   arm-linux-gnueabihf  linux-armhf           32-bit ARM Linux, ARMv7 (static)
#   x86_64-w64-mingw32   windows-x86_64.exe    64-bit Windows
#
# x86_64-linux-gnu is built with this machine's compiler; x86-64-v2 means
# popcnt and SSE4.2, faster in search, for processors from about 2009 on.
# macOS is not built here: build it on a Mac with `cmake -DCMAKE_BUILD_TYPE=Release`.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/out
version=$(sed -n 's/^project(kelvaris VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release.sh: no version in CMakeLists.txt" >&2; exit 1; }
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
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
        x86_64-linux-gnu) platform=linux-x86_64 ;;
        x86_64-linux-gnu-v2) platform=linux-x86_64-v2; opts+=(-DKELVARIS_POPCNT=ON) ;;
        i686-linux-gnu) platform=linux-i686; strip=$t-strip ;;
        arm-linux-gnueabihf) platform=linux-armhf; strip=$t-strip ;;
        x86_64-w64-mingw32) platform=windows-x86_64; strip=$t-strip; exe=kelvaris.exe ;;
        *) echo "release.sh: unknown target $t (known: ${all[*]})" >&2; exit 2 ;;
    esac
    file=kelvaris-$version-$platform${exe#kelvaris}
    [ -f "cmake/$t.cmake" ] && opts+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/$t.cmake")

    echo "== $t"
    build=$out/build/$t
    cmake -S . -B "$build" "${generator[@]}" "${opts[@]}" >/dev/null
    cmake --build "$build" --target kelvaris -j "$jobs" >/dev/null
    mkdir -p "$out"
    "$strip" -o "$out/$file" "$build/$exe"

    if [ $t = x86_64-w64-mingw32 ] && [ $wine_started = 0 ]; then
        WINEPREFIX=$out/build/wineprefix cmake/wine-server.sh start
        wine_started=1
    fi
    # "xboard" alone draws the feature line; end of input then ends the engine.
    # shellcheck disable=SC2046
    features=$(cd "$out" && printf 'xboard\n' | $(runner $t) "./$file" 2>&1 | head -n 1 | tr -d '\r')
    size=$(wc -c <"$out/$file")
    echo "   out/$file  $size bytes"
    echo "   $features"
    case $features in
        "feature "*) ;;
        *) echo "release.sh: $t did not answer with its feature line" >&2; exit 1 ;;
    esac
    summary+=("$(printf '%-36s %9s bytes  %s' "$file" "$size" "$features")")
done

# Checksums of every release file of this version, as sha256sum -c reads them.
(cd "$out" && for f in kelvaris-"$version"-* kelvaris_"$version"_*.deb; do
    [ -f "$f" ] && sha256sum "$f"
done >SHA256SUMS)

echo
printf '%s\n' "${summary[@]}"
echo "checksums: out/SHA256SUMS ($(wc -l <"$out/SHA256SUMS") files)"
