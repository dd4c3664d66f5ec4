#!/bin/sh
# The Windows leg: cross-builds the libraries and their test programs for 32-bit Windows with
# mingw-w64 (i686) into build/windows and runs the tests under Wine, in a fresh Wine prefix
# inside that folder, headless and quiet.
#
# Builds only the libraries named below (those whose folder exists) and their test programs;
# the other libraries are not meant for this leg yet (they configure with the toolchain all the
# same).  Tests that use the per-user registry run one at a time: the one registry of the
# prefix is shared by all test processes.
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
"$top/scripts/deps.sh" "$top/scripts/deps/windows.list"

build="$top/build/windows"
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8

# The libraries of this leg (DRAFTCORE_WINDOWS_LIBS sets it, e.g. "vectorbase gdibridge
# splinecore quant planekit"), then the test programs of those libraries and of the platform
# layers under them, each where its folder exists.
libs=${DRAFTCORE_WINDOWS_LIBS:-vectorbase gdibridge}
targets="" labels="check_ordinals"
for lib in $libs; do
  if [ -f "$top/$lib/CMakeLists.txt" ] || [ -f "$top/platform/$lib/CMakeLists.txt" ] ||
     [ -f "$top/markups/$lib/CMakeLists.txt" ]; then
    # A part of the markups server (richtext) is the static library markups_<part>.
    if [ -f "$top/markups/$lib/CMakeLists.txt" ]; then targets="$targets markups_$lib"; else targets="$targets $lib"; fi
    labels="$labels|$lib"
    if [ -f "$top/tests/$lib/CMakeLists.txt" ]; then
      targets="$targets ${lib}_tests"
      labels="$labels|${lib}_tests"
    fi
  fi
done
if [ -f "$top/tests/platform/CMakeLists.txt" ]; then
  targets="$targets platform_tests"
  labels="$labels|platform_tests"
fi
labels="^(${labels#|})\$"
echo "windows: building$targets"

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export DISPLAY=
export WINEDLLOVERRIDES="mscoree=d;mshtml=d"

# Stop only the Wine server of our own prefix, whatever happens to the leg.
stop_wine() { WINEPREFIX="$build/wineprefix" timeout 30 wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT

timeout 120 cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAFTCORE_EXAMPLES=OFF

# A fresh prefix for every run: no state of an earlier run (its registry above all) leaks in.
[ -d "$WINEPREFIX" ] && timeout 30 wineserver -k >/dev/null 2>&1 || true
rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"
mkdir -p "$WINEPREFIX"
timeout 180 wineboot -i > "$build/wineboot.log" 2>&1 || { cat "$build/wineboot.log" >&2; echo "windows: wineboot failed" >&2; exit 1; }
timeout 60 wineserver -w || true
touch "$WINEPREFIX/.draftcore-ready"

# shellcheck disable=SC2086
timeout 900 cmake --build "$build" -j "$jobs" --target $targets

# The Wine server and its services run for the whole test run, detached from ctest's pipes.
timeout 30 wineserver -p </dev/null >/dev/null 2>&1 || true
timeout 60 wine cmd /c exit </dev/null >/dev/null 2>&1 || true
timeout 600 ctest --test-dir "$build" -j "$jobs" -L "$labels" --output-on-failure --timeout 120 --no-tests=error
