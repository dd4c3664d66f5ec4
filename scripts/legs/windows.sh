#!/bin/sh
# The Windows leg: cross-builds the libraries and their test programs for 32-bit Windows with
# mingw-w64 (i686) into build/windows and runs the tests under Wine, in a fresh Wine prefix
# inside that folder, headless and quiet.
#
# Builds every library of the tree (each folder with a CMakeLists.txt at the top or under
# platform/) and every test program (each target named *_tests), found in the tree and in the
# configured build, so that a library joins the leg as soon as it is built.
# DRAFTCORE_WINDOWS_LIBS narrows the leg to some libraries, e.g. "vectorbase planekit", with
# their test programs and those of the platform layers.  Tests that use the per-user registry
# run one at a time: the one registry of the prefix is shared by all test processes.
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
"$top/scripts/deps.sh" "$top/scripts/deps/windows.list"

build="$top/build/windows"
# Parallel jobs of the build and of ctest: DRAFTCORE_WINDOWS_JOBS, else the cores, at most 8.
jobs=${DRAFTCORE_WINDOWS_JOBS:-$(nproc)}
[ "$jobs" -le 8 ] || jobs=8

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export DISPLAY=
export WINEDLLOVERRIDES="mscoree=d;mshtml=d"

# Stop only the Wine server of our own prefix, whatever happens to the leg.
stop_wine() { WINEPREFIX="$build/wineprefix" timeout 30 wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT

timeout 120 cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAFTCORE_EXAMPLES=OFF

# The targets the configured build knows, one a line.
known=$(cmake --build "$build" --target help 2>/dev/null |
  sed -n -e 's/^\.\.\. \([A-Za-z0-9_.+-]*\).*$/\1/p' -e 's/^\([A-Za-z0-9_.+-]*\): .*$/\1/p' | sort -u)
is_known() { printf '%s\n' "$known" | grep -qx "$1"; }
# Whether $1 is one of the words of $2.
among() { case " $2 " in *" $1 "*) return 0 ;; esac; return 1; }

# The libraries: the buildable targets that the library folders declare, at the top or one
# level down (platform layers, the parts of a server such as markups/richtext): through
# draftcore_library or add_library, or a target named after the folder (or parent_folder).
wanted=${DRAFTCORE_WINDOWS_LIBS:-}
libs=""
for file in "$top"/*/CMakeLists.txt "$top"/*/*/CMakeLists.txt; do
  [ -f "$file" ] || continue
  dir=$(dirname "$file")
  folder=$(basename "$dir")
  parent=$(basename "$(dirname "$dir")")
  [ "$(dirname "$dir")" = "$top" ] && parent=""
  case "${parent:-$folder}" in tests | examples | bench | cmake | scripts | build) continue ;; esac
  for name in $( (echo "$folder"; [ -z "$parent" ] || echo "${parent}_$folder"
      sed -n -e 's/.*draftcore_library(NAME \([A-Za-z0-9_]*\).*/\1/p' -e 's/^ *add_library(\([A-Za-z0-9_]*\).*/\1/p' "$file") |
      sort -u); do
    is_known "$name" || continue
    if [ -n "$wanted" ] && ! among "$folder" "$wanted" && ! among "$name" "$wanted"; then continue; fi
    among "$name" "$libs" || libs="$libs $name"
  done
done
# The test programs: every *_tests target, or with a narrowed leg those of its libraries and
# of the platform layers.
programs=""
for name in $(printf '%s\n' "$known" | grep '_tests$' || true); do
  if [ -n "$wanted" ] && ! among "${name%_tests}" "$libs $wanted" && [ "$name" != platform_tests ]; then continue; fi
  programs="$programs $name"
done
[ -n "$libs$programs" ] || { echo "windows: nothing to build" >&2; exit 1; }
targets="$libs$programs"
labels="check_ordinals"
for name in $targets; do labels="$labels|$name"; done
labels="^($labels)\$"
echo "windows: libraries:$libs"
echo "windows: test programs:$programs"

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

# The tests of the decimal comma (units).  Windows reads the user's locale from the profile,
# which a process cannot switch, and Wine takes it from the Unix environment it starts in: so
# these tests, which skip in the run above, run again in Wine processes started in the
# decimal-comma locale that scripts/locales.sh generates, and there they must run, not skip.
comma=de_DE.UTF-8
comma_tests='^(UnitCatalogue\.MetricLocaleSelectsTheMetricPrimaries|FormatUnitLocale\.WritesTheUsersDecimalSeparator|ParseLocale\.TheUsersCommaIsTheSeparator)$'
"$top/scripts/locales.sh"
if among quant_tests "$programs"; then
  if locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    timeout 30 wineserver -k >/dev/null 2>&1 || true
    status=0
    LANG=$comma LC_ALL=$comma timeout 300 ctest --test-dir "$build" -j "$jobs" -L "$labels" -R "$comma_tests" \
      --output-on-failure --timeout 120 --no-tests=error >"$build/decimal_comma.log" 2>&1 || status=$?
    cat "$build/decimal_comma.log"
    [ "$status" -eq 0 ] || exit "$status"
    if grep -q 'Skipped' "$build/decimal_comma.log"; then
      echo "windows: a decimal-comma test skipped in a Wine process of $comma" >&2
      exit 1
    fi
  else
    echo "windows: no $comma locale on this machine: the decimal-comma tests did not run (scripts/locales.sh)" >&2
  fi
fi
