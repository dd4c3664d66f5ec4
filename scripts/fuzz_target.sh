#!/bin/sh
# Fuzzes one target for the fuzz leg (scripts/legs/fuzz.sh), which runs several of these at once:
# from a copy of the target's seeds in the leg's work folder, with the target's dictionary where
# it has one, the leg's budget and memory limits; the input of a finding is kept under
# build/fuzz/findings/<target>/.  The log goes to <work>/<target>.log and one summary line to
# <work>/<target>.summary; a failure leaves <work>/<target>.failed.  The leg passes its settings
# in the environment: FUZZ_TOP, FUZZ_WORK, FUZZ_BUDGET, FUZZ_WALL (seconds before the run counts
# as hung) and FUZZ_LIMITS.
set -eu
target=$1
top=$FUZZ_TOP
work=$FUZZ_WORK
build="$top/build/fuzz"
program="$build/tests/fuzz/$target"
log="$work/$target.log"

mkdir -p "$work/$target" "$build/findings/$target"
cp "$top/tests/fuzz/corpus/$target/"* "$work/$target/"
set --
[ -f "$top/tests/fuzz/$target.dict" ] && set -- "-dict=$top/tests/fuzz/$target.dict"
start=$(date +%s)
# -timeout: one input taking over 10 s is a hang.
# shellcheck disable=SC2086
if timeout "$FUZZ_WALL" "$program" $FUZZ_BUDGET -timeout=10 $FUZZ_LIMITS -print_final_stats=1 "$@" \
    -artifact_prefix="$build/findings/$target/" "$work/$target" >"$log" 2>&1; then
  result=clean
else
  result=failed
  : >"$work/$target.failed"
fi
seconds=$(($(date +%s) - start))
final() { sed -n "s/^stat::$1: *//p" "$log" | tail -n 1; }
echo "fuzz: $target $result: $(final number_of_executed_units) inputs in $seconds s, peak RSS $(final peak_rss_mb) MB" \
  >"$work/$target.summary"
