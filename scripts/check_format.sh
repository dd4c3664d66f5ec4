#!/bin/sh
# Fails when a tracked C or C++ source is not formatted as the root .clang-format says.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
fmt=$(command -v clang-format-14 || command -v clang-format || true)
[ -n "$fmt" ] || { echo "clang-format is missing" >&2; exit 1; }
files=$(git ls-files '*.c' '*.cpp' '*.h' '*.hpp' 2>/dev/null || find . -name '*.cpp' -o -name '*.h')
bad=""
for f in $files; do
  [ -f "$f" ] || continue
  if ! "$fmt" --dry-run --Werror "$f" >/dev/null 2>&1; then bad="$bad $f"; fi
done
if [ -n "$bad" ]; then
  echo "Not formatted (run: $fmt -i FILE):" >&2
  for f in $bad; do echo "  $f" >&2; done
  exit 1
fi
echo "format: every source formatted"
