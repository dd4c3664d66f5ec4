#!/bin/sh
# Matches an export table (rows "ORDINAL SIGNATURE", the signature as the demangler prints it)
# against the functions a library really exports.
#
#   check_ordinals.sh check TABLE LIBRARY NM CXXFILT
#       Linux: every row must name an exported function, every exported function must have a
#       row, and no ordinal or signature may stand twice.
set -eu
mode=$1; shift

die() { echo "check_ordinals: $*" >&2; exit 1; }

# Table rows without comments and blank lines: "ordinal<TAB>signature".
table_rows() {
  sed -e 's/#.*$//' -e 's/[[:space:]]*$//' "$1" | awk 'NF { ord=$1; $1=""; sub(/^ +/, ""); print ord "\t" $0 }'
}

# Two columns, "mangled<TAB>demangled", of the functions in the dynamic symbol table.
exported_functions() {
  lib=$1 nm=$2 filt=$3 tmp=$4
  "$nm" -D --defined-only "$lib" | awk '$2 ~ /^[TWi]$/ && $3 != "_init" && $3 != "_fini" { print $3 }' | sort -u > "$tmp.m"
  "$filt" < "$tmp.m" > "$tmp.d"
  paste "$tmp.m" "$tmp.d"
}

case "$mode" in
  check)
    table=$1 lib=$2 nm=$3 filt=$4
    [ -f "$table" ] || die "no table $table"
    [ -f "$lib" ] || die "no library $lib"
    tmp=$(mktemp)
    trap 'rm -f "$tmp" "$tmp".*' EXIT
    table_rows "$table" > "$tmp.rows"
    exported_functions "$lib" "$nm" "$filt" "$tmp" > "$tmp.syms"
    awk -F'\t' -v table="$table" -v lib="$lib" '
      FNR == NR {
        if ($1 !~ /^[0-9]+$/) { printf "%s: bad ordinal \"%s\"\n", table, $1; bad++ ; next }
        if ($1 in ord) { printf "%s: ordinal %s stands twice\n", table, $1; bad++ }
        if ($2 in sig) { printf "%s: signature stands twice: %s\n", table, $2; bad++ }
        ord[$1] = $2; sig[$2] = $1; rows++
        next
      }
      { exported[$2] = 1; if (!($2 in sig)) { printf "%s exports %s (%s) with no row in the table\n", lib, $2, $1; bad++ } }
      END {
        for (s in sig) if (!(s in exported)) { printf "%s: row %s \"%s\" has no exported symbol\n", table, sig[s], s; bad++ }
        if (bad) { printf "%d problem(s)\n", bad; exit 1 }
        printf "%d ordinals match the exports of %s\n", rows, lib
      }' "$tmp.rows" "$tmp.syms"
    ;;
  *)
    die "unknown mode $mode"
    ;;
esac
