#!/bin/sh
# Generates the locales the tests switch to where the machine lacks them: de_DE.UTF-8, whose
# decimal comma shows that the text formats write and read a point whatever the process's
# locale (Debian's locales package, scripts/deps/base.list).  As root it enables the locale in
# /etc/locale.gen and runs locale-gen; otherwise it says what to run, and the tests that need
# the locale skip.
set -eu
wanted="de_DE.UTF-8"
have() { locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf-8$/utf8/' | grep -qx "$(echo "$1" | tr 'A-Z' 'a-z' | sed 's/utf-8$/utf8/')"; }

missing=""
for name in $wanted; do
  have "$name" || missing="$missing $name"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ] || ! command -v locale-gen >/dev/null 2>&1; then
  echo "locales: missing$missing; the tests that need them skip." >&2
  echo "Generate them with: sudo sh -c \"sed -i 's/^# *\\(de_DE.UTF-8 UTF-8\\)/\\1/' /etc/locale.gen && locale-gen\"" >&2
  exit 0
fi
for name in $missing; do
  line="$name ${name##*.}"
  if grep -q "^# *$line\$" /etc/locale.gen 2>/dev/null; then
    sed -i "s/^# *\\($line\\)\$/\\1/" /etc/locale.gen
  elif ! grep -q "^$line\$" /etc/locale.gen 2>/dev/null; then
    echo "$line" >> /etc/locale.gen
  fi
done
locale-gen >/dev/null
for name in $missing; do
  have "$name" || { echo "locales: $name could not be generated" >&2; exit 1; }
done
echo "locales: generated$missing"
