#!/bin/sh
# Builds the libraries and runs the example programs: the value types, a planar arc through
# the spline library and back, a walk through the units library, and the annotation server
# loaded as the application loads it.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" "$top/scripts/deps/base.list"
build="$top/build/release"
examples="value_types planar_road units annotation_server"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j "$(nproc)" --target $examples markups
for example in $examples; do
  echo "== $example =="
  if [ "$example" = annotation_server ]; then
    "$build/examples/$example" "$build/markups/libmarkups.so"
  else
    "$build/examples/$example"
  fi
done
