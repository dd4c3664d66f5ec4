#!/bin/sh
# Installs the Debian packages the build and tests need: the union of scripts/deps/*.list
# (or of the lists named as arguments).  As root it uses apt-get; otherwise it says what to
# install and fails.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -gt 0 ]; then lists="$*"; else lists=$(ls "$here"/deps/*.list); fi

missing=""
for list in $lists; do
  for pkg in $(sed -e 's/#.*$//' "$list"); do
    case "$pkg" in
      *:i386) command -v dpkg >/dev/null 2>&1 && dpkg --print-foreign-architectures | grep -qx i386 || { missing="$missing $pkg"; continue; } ;;
    esac
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing="$missing $pkg"
    fi
  done
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "These Debian packages are missing:$missing" >&2
  echo "Install them with: sudo sh -c 'dpkg --add-architecture i386; apt-get update; apt-get install -y$missing'" >&2
  exit 1
fi
case "$missing" in
  *:i386*) dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386 ;;
esac
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# shellcheck disable=SC2086
apt-get install -y -q --no-install-recommends $missing
