#!/bin/sh
# The fuzz leg: builds the libFuzzer targets of tests/fuzz with clang into build/fuzz, the
# libraries they read through instrumented for coverage and compiled with AddressSanitizer and
# UndefinedBehaviorSanitizer, replays each target's seeds, then fuzzes each target from a copy
# of its seeds in a temporary folder, so the repository is never written.  By default each
# target makes FUZZ_RUNS inputs (2000) from the fixed seed FUZZ_SEED (1), so that a run gives
# the same answer on every machine; FUZZ_SECONDS=600 fuzzes each target for that long from a
# random seed instead.  FUZZ_JOBS targets run at once (by default half the cores, at most 12, the
# number of targets).  A crash, leak, broken invariant, timeout or memory bound exceeded fails
# the leg; the input that caused it is kept under build/fuzz/findings/<target>/.  Each target's
# line at the end tells how many inputs it ran, for how long and its peak resident size.
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
"$top/scripts/deps.sh" "$top/scripts/deps/fuzz.list"

build="$top/build/fuzz"
seconds=${FUZZ_SECONDS:-}
if [ -n "$seconds" ]; then
  budget="-max_total_time=$seconds"
  limit=$((seconds + 60))
else
  # A cap on the time too, so that a slow machine ends early rather than hangs.
  budget="-seed=${FUZZ_SEED:-1} -runs=${FUZZ_RUNS:-2000} -max_total_time=120"
  limit=180
fi
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
fuzz_jobs=${FUZZ_JOBS:-$((($(nproc) + 1) / 2))}
[ "$fuzz_jobs" -le 12 ] || fuzz_jobs=12

CC=clang CXX=clang++ timeout 120 cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDRAFTCORE_SANITIZE=ON -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DDRAFTCORE_EXAMPLES=OFF -DDRAFTCORE_BENCH=OFF -DDRAFTCORE_CROSSCHECK=OFF
timeout 600 cmake --build "$build" -j "$jobs" --target fuzz_targets

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
timeout 300 ctest --test-dir "$build" -L '^fuzz$' --output-on-failure --timeout 60 --no-tests=error

# A reader allocates only what its input can hold: a seed of a few bytes that announces millions
# of elements must not cost hundreds of megabytes.  Every seed is replayed with the resident size
# bounded (FUZZ_RSS_MB, 256 by default) and any single allocation too (FUZZ_MALLOC_MB, 64: no
# input of the corpus or of the fuzzer's length needs a block near it), and the fuzzing below
# keeps the same bounds, so a reader that sizes a block from a count before its data fails the
# leg.  The resident bound counts what AddressSanitizer holds back of the freed blocks (its
# quarantine, where it finds a use after free), 256 MB by default: that alone would fill the
# bound after a few seconds of fuzzing, so the quarantine is held to 16 MB, far more than any one
# input frees, and the bound keeps its meaning however long the run.
rss_mb=${FUZZ_RSS_MB:-256}
malloc_mb=${FUZZ_MALLOC_MB:-64}
limits="-rss_limit_mb=$rss_mb -malloc_limit_mb=$malloc_mb"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=16
failed=""
for seeds in "$top"/tests/fuzz/corpus/*/; do
  target=$(basename "$seeds")
  program="$build/tests/fuzz/$target"
  [ -x "$program" ] || continue
  # shellcheck disable=SC2086
  if ! timeout 120 "$program" $limits "$seeds"* >"$build/$target.memory.log" 2>&1; then
    tail -n 30 "$build/$target.memory.log" >&2
    echo "fuzz: $target exceeded its memory bounds on its seeds" >&2
    failed="$failed $target"
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The bounds must still stop an input that costs far more than its size, under the settings the
# targets are fuzzed with: one block of twice the allocation bound, and blocks below it that
# together hold twice the resident bound, must each be reported as out of memory.
probe="$build/tests/fuzz/fuzz_memory_limits"
printf 'block %d' $((malloc_mb * 2)) >"$work/limits.block"
printf 'resident %d' $((rss_mb * 2)) >"$work/limits.resident"
for input in block resident; do
  # shellcheck disable=SC2086
  if timeout 60 "$probe" $limits "$work/limits.$input" >"$work/limits.$input.log" 2>&1 ||
      ! grep -q 'libFuzzer: out-of-memory' "$work/limits.$input.log"; then
    tail -n 20 "$work/limits.$input.log" >&2
    echo "fuzz: the memory bounds let through an input that holds $(cat "$work/limits.$input") MB" >&2
    failed="$failed fuzz_memory_limits"
  fi
done

targets=""
for seeds in "$top"/tests/fuzz/corpus/*/; do
  target=$(basename "$seeds")
  if [ -x "$build/tests/fuzz/$target" ]; then
    targets="$targets $target"
  else
    echo "fuzz: $target was not built" >&2
    failed="$failed $target"
  fi
done
echo "fuzz: fuzzing$targets ($budget, $fuzz_jobs at once)"
# shellcheck disable=SC2086
printf '%s\n' $targets | FUZZ_TOP="$top" FUZZ_WORK="$work" FUZZ_BUDGET="$budget" FUZZ_WALL="$limit" \
  FUZZ_LIMITS="$limits" xargs -P "$fuzz_jobs" -n 1 sh "$top/scripts/fuzz_target.sh" || true
for target in $targets; do
  if [ -f "$work/$target.failed" ]; then
    tail -n 60 "$work/$target.log" >&2
    echo "fuzz: $target failed; the input is in $build/findings/$target/" >&2
    failed="$failed $target"
  fi
  if [ -f "$work/$target.summary" ]; then
    cat "$work/$target.summary"
  else
    echo "fuzz: $target did not run" >&2
    failed="$failed $target"
  fi
done
if [ -n "$failed" ]; then
  echo "fuzz: failed:$failed" >&2
  exit 1
fi
echo "fuzz: every target ran clean"
