#!/bin/sh
# Builds everything and runs every test: the plain build, then the build with
# AddressSanitizer and UndefinedBehaviorSanitizer, then the legs found in scripts/legs/.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/deps.sh"
"$top/scripts/locales.sh"
"$top/scripts/check_format.sh"

run_leg() {
  name=$1; shift
  build="$top/build/$name"
  echo "== $name =="
  cmake -S "$top" -B "$build" "$@"
  cmake --build "$build" -j "$jobs"
  ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 300
}

run_leg release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAFTCORE_CROSSCHECK=ON -DDRAFTCORE_BENCH=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_leg sanitize -DCMAKE_BUILD_TYPE=Debug -DDRAFTCORE_SANITIZE=ON

# Further legs (the Windows target, the cross-checks), each a script of its own.
if [ -d "$top/scripts/legs" ]; then
  for leg in "$top"/scripts/legs/*.sh; do
    [ -f "$leg" ] || continue
    echo "== $(basename "$leg" .sh) =="
    sh "$leg"
  done
fi
