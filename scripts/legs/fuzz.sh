#!/bin/sh
# The fuzz leg: builds the libFuzzer targets of tests/fuzz with clang into build/fuzz, the
# libraries they read through instrumented for coverage and compiled with AddressSanitizer and
# UndefinedBehaviorSanitizer, replays each target's seeds, then fuzzes each target from a copy
# of its seeds in a temporary folder, so the repository is never written.  By default each
# target makes FUZZ_RUNS inputs (2000) from the fixed seed FUZZ_SEED (1), so that a run gives
# the same answer on every machine; FUZZ_SECONDS=600 fuzzes each target for that long from a
# random seed instead.  A crash, leak, broken invariant or timeout fails the leg; the input that
# caused it is kept under build/fuzz/findings/<target>/.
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
# leg.
rss_mb=${FUZZ_RSS_MB:-256}
malloc_mb=${FUZZ_MALLOC_MB:-64}
limits="-rss_limit_mb=$rss_mb -malloc_limit_mb=$malloc_mb"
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
for seeds in "$top"/tests/fuzz/corpus/*/; do
  target=$(basename "$seeds")
  program="$build/tests/fuzz/$target"
  [ -x "$program" ] || { echo "fuzz: $target was not built" >&2; failed="$failed $target"; continue; }
  mkdir -p "$work/$target" "$build/findings/$target"
  cp "$seeds"* "$work/$target/"
  # A dictionary of the format's words, where the target has one.
  set --
  [ -f "$top/tests/fuzz/$target.dict" ] && set -- "-dict=$top/tests/fuzz/$target.dict"
  echo "fuzz: $target ($budget)"
  # -timeout: one input taking over 10 s is a hang; the memory limits bound the read of a huge
  # count.
  # shellcheck disable=SC2086
  if ! timeout "$limit" "$program" $budget -timeout=10 $limits \
      -print_final_stats=1 "$@" -artifact_prefix="$build/findings/$target/" "$work/$target" \
      >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log" >&2
    echo "fuzz: $target failed; the input is in $build/findings/$target/" >&2
    failed="$failed $target"
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+ *DONE' "$work/$target.log" | head -n 2 || true
  fi
done
if [ -n "$failed" ]; then
  echo "fuzz: failed:$failed" >&2
  exit 1
fi
echo "fuzz: every target ran clean"
