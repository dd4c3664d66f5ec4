#!/bin/sh
# Builds the libraries and runs the example programs: the value types, a planar arc through
# the spline library and back, a spatial arc on its road to a B-spline record, a walk through
# the units library, the annotation server loaded as the application loads it, and a text box
# rendered to a PNG file (text_box.png in the build folder of the examples).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" "$top/scripts/deps/base.list"
build="$top/build/release"
examples="value_types planar_road spatial_road units annotation_server text_box_png"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j "$(nproc)" --target $examples markups
for example in $examples; do
  echo "== $example =="
  if [ "$example" = annotation_server ]; then
    (cd "$build/examples" && "./$example" "$build/markups/libmarkups.so")
  else
    (cd "$build/examples" && "./$example")
  fi
done
