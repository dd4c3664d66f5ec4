#!/bin/sh
# Runs one Windows program of the cross build under Wine: the emulator of the build's test
# discovery and of ctest.
#
#   wine_run.sh PROGRAM.exe [ARGUMENTS...]
#
# Without WINEPREFIX it uses a prefix of its own inside the build folder that holds the program
# (the folder with CMakeCache.txt), made on first use, so a run never touches ~/.wine and two
# builds never share one.  Quiet and headless: WINEDEBUG=-all and no display unless the caller
# sets them.
set -eu
[ $# -ge 1 ] || { echo "usage: wine_run.sh PROGRAM [ARGUMENTS...]" >&2; exit 2; }

if [ -z "${WINEPREFIX:-}" ]; then
  dir=$(cd "$(dirname "$1")" && pwd)
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  [ -f "$dir/CMakeCache.txt" ] || { echo "wine_run: $1 is not inside a build folder; set WINEPREFIX" >&2; exit 2; }
  WINEPREFIX="$dir/wineprefix"
fi
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
export DISPLAY="${DISPLAY:-}"
# No Mono or Gecko: nothing here needs them, and their installers would ask for a display.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=d;mshtml=d}"

# Make the prefix once; parallel test processes wait for the first one to finish it.
if [ ! -f "$WINEPREFIX/.draftcore-ready" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.draftcore-ready" ]; then
      timeout 180 wineboot -i >/dev/null 2>&1 || { echo "wine_run: wineboot failed in $WINEPREFIX" >&2; exit 1; }
      timeout 60 wineserver -w || true
      touch "$WINEPREFIX/.draftcore-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi

# One Wine server and its service processes stay up between the test programs (for 30 s after
# the last one).  Started here, detached from the caller's output: a server or service that a
# test program started would hold the test's output pipe open, and ctest would wait for it.
if timeout 30 wineserver -p30 </dev/null >/dev/null 2>&1; then
  timeout 60 wine cmd /c exit </dev/null >/dev/null 2>&1 || true
fi

exec wine "$@"
