#!/bin/sh
# Matches an export table (rows "ORDINAL SIGNATURE", the signature as the demangler prints it,
# a plain name for a C function) against the functions a library really exports.
#
#   check_ordinals.sh check TABLE LIBRARY NM CXXFILT
#       Linux: every row must name an exported function, every exported function must have a
#       row, and no ordinal or signature may stand twice.
#
#   check_ordinals.sh def TABLE DEF NM CXXFILT [HEADER...] -- OBJECT...
#       Windows, before the DLL link: matches the rows to the global functions defined in the
#       object files and writes the module-definition file DEF ("name @ordinal").  Fails, and
#       leaves no DEF, on a row with no function, a function that looks exported with no row,
#       or an ordinal or signature twice.  A function looks exported when it is a free function
#       or a member of a type (struct, class, union) that the public HEADERs declare, its name
#       appears in those headers, and it is not an inline or template copy (a COMDAT section);
#       functions in a namespace are the library's own.
#
#   check_ordinals.sh dll TABLE DLL OBJDUMP CXXFILT
#       Windows, after the link: reads the export directory of DLL and checks that every row
#       is exported by name under its ordinal and that the DLL exports nothing else.
#
# The i686 Windows ABI prefixes every C and C++ symbol with an underscore and suffixes
# __stdcall C names with "@bytes"; neither is part of the names in the table.  The
# module-definition file takes the names without the underscore and keeps "@bytes", which the
# link (--kill-at) drops from the exported name while the import library keeps it for callers.
set -eu
[ $# -ge 1 ] || { echo "usage: check_ordinals.sh check|def|dll ..." >&2; exit 2; }
mode=$1; shift

die() { echo "check_ordinals: $*" >&2; exit 1; }

# Table rows without comments and blank lines: "ordinal<TAB>signature".
table_rows() {
  sed -e 's/#.*$//' -e 's/[[:space:]]*$//' "$1" | awk 'NF { ord=$1; $1=""; sub(/^ +/, ""); print ord "\t" $0 }'
}

# The awk rules shared by every mode for the rows (first file): ordinals are numbers, and no
# ordinal or signature stands twice.
rows_awk='
  FILENAME == ARGV[1] {
    if ($1 !~ /^[0-9]+$/ || $1 + 0 < 1 || $1 + 0 > 65535) { printf "%s: bad ordinal \"%s\"\n", table, $1; bad++; next }
    if ($1 in ord) { printf "%s: ordinal %s stands twice\n", table, $1; bad++ }
    if ($2 in sig) { printf "%s: signature stands twice: %s\n", table, $2; bad++ }
    ord[$1] = $2; sig[$2] = $1; rows++
    next
  }'

# Two columns, "mangled<TAB>demangled", of the functions in the dynamic symbol table.
exported_functions() {
  lib=$1 nm=$2 filt=$3 tmp=$4
  "$nm" -D --defined-only "$lib" | awk '$2 ~ /^[TWi]$/ && $3 != "_init" && $3 != "_fini" { print $3 }' | sort -u > "$tmp.m"
  "$filt" < "$tmp.m" > "$tmp.d"
  paste "$tmp.m" "$tmp.d"
}

# Demangles column 1 of "name<TAB>..." lines (names without the ABI underscore) into a new
# last column; C names stay as they are.  The table is written as the Linux demangler prints a
# signature, so the C runtime's own spelling of a type the signature shares is translated to
# it: the Windows runtime's FILE is struct _iobuf, glibc's struct _IO_FILE.
demangle_first() {
  in=$1 filt=$2 tmp=$3
  cut -f1 "$in" | sed 's/@[0-9]*$//' | "$filt" -n | sed 's/\([^A-Za-z0-9_]\)_iobuf\([^A-Za-z0-9_]\)/\1_IO_FILE\2/g' > "$tmp.dm"
  [ "$(wc -l < "$tmp.dm")" -eq "$(wc -l < "$in")" ] || die "$filt gave a different number of lines"
  paste "$in" "$tmp.dm"
}

# The words and type names of the public headers: "w<TAB>word" and "t<TAB>type" lines.
header_names() {
  [ $# -gt 0 ] || return 0
  cat "$@" | sed -e 's://.*$::' | awk '
    {
      line = $0
      gsub(/[^A-Za-z0-9_]+/, " ", line)
      n = split(line, tok, " ")
      for (i = 1; i <= n; i++) {
        if (tok[i] ~ /^[A-Za-z_]/) print "w\t" tok[i]
        if (tok[i] == "struct" || tok[i] == "class" || tok[i] == "union") {
          j = i + 1
          # An export macro may stand between the keyword and the name.
          if (j < n && tok[j] ~ /^[A-Z0-9_]+$/ && tok[j] ~ /_/) j++
          if (j <= n) print "t\t" tok[j]
        }
      }
    }' | sort -u
}

case "$mode" in
  check)
    [ $# -eq 4 ] || die "usage: check TABLE LIBRARY NM CXXFILT"
    table=$1 lib=$2 nm=$3 filt=$4
    [ -f "$table" ] || die "no table $table"
    [ -f "$lib" ] || die "no library $lib"
    tmp=$(mktemp)
    trap 'rm -f "$tmp" "$tmp".*' EXIT
    table_rows "$table" > "$tmp.rows"
    exported_functions "$lib" "$nm" "$filt" "$tmp" > "$tmp.syms"
    awk -F'\t' -v table="$table" -v lib="$lib" "$rows_awk"'
      { exported[$2] = 1; if (!($2 in sig)) { printf "%s exports %s (%s) with no row in the table\n", lib, $2, $1; bad++ } }
      END {
        for (s in sig) if (!(s in exported)) { printf "%s: row %s \"%s\" has no exported symbol\n", table, sig[s], s; bad++ }
        if (bad) { printf "%d problem(s)\n", bad; exit 1 }
        printf "%d ordinals match the exports of %s\n", rows, lib
      }' "$tmp.rows" "$tmp.syms"
    ;;

  def)
    [ $# -ge 5 ] || die "usage: def TABLE DEF NM CXXFILT [HEADER...] -- OBJECT..."
    table=$1 def=$2 nm=$3 filt=$4
    shift 4
    [ -f "$table" ] || die "no table $table"
    rm -f "$def"
    tmp=$(mktemp)
    trap 'rm -f "$tmp" "$tmp".*' EXIT
    : > "$tmp.hdrs"
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
      [ -f "$1" ] || die "no header $1"
      printf '%s\n' "$1" >> "$tmp.hdrs"
      shift
    done
    [ $# -gt 0 ] || die "def: no -- before the object files"
    shift
    [ $# -gt 0 ] || die "def: no object files"
    table_rows "$table" > "$tmp.rows"
    # shellcheck disable=SC2046
    header_names $(cat "$tmp.hdrs") > "$tmp.names"
    # Global functions of the objects: "name<TAB>comdat" with the ABI underscore removed.
    for obj in "$@"; do
      [ -f "$obj" ] || die "no object $obj"
      "$nm" -f sysv --defined-only -g "$obj"
    done | awk -F'|' '
      {
        name = $1; cls = $3; sect = $7
        gsub(/[[:space:]]/, "", name); gsub(/[[:space:]]/, "", cls); gsub(/[[:space:]]/, "", sect)
        if (cls != "T") next
        if (name !~ /^_/) next
        sub(/^_/, "", name)
        print name "\t" (sect ~ /^\.text\$/ ? "comdat" : "text")
      }' | sort -u > "$tmp.funcs"
    demangle_first "$tmp.funcs" "$filt" "$tmp" > "$tmp.syms"
    awk -F'\t' -v table="$table" -v def="$def" "$rows_awk"'
      FILENAME == ARGV[2] { if ($1 == "w") word[$2] = 1; else type[$2] = 1; next }
      {
        symbol = $1; comdat = ($2 == "comdat"); shown = $3
        if (!(shown in defined)) { defined[shown] = symbol }
        if (comdat || (shown in sig)) next
        # The qualified name stands before the top-level argument list.
        qual = shown
        if (symbol ~ /^_Z/) {
          depth = 0; cut = 0
          for (i = 1; i <= length(shown); i++) {
            c = substr(shown, i, 1)
            if (c == "<") depth++
            else if (c == ">") depth--
            else if (c == "(" && depth == 0) {
              if (substr(shown, i - 8, 8) == "operator" && substr(shown, i, 2) == "()") { i++; continue }
              cut = i; break
            }
          }
          if (cut) qual = substr(shown, 1, cut - 1)
        } else {
          sub(/@[0-9]+$/, "", qual)
        }
        outer = qual; name = qual
        if (index(qual, "::")) { sub(/::.*$/, "", outer); sub(/^.*::/, "", name) } else outer = ""
        base = name; sub(/<.*$/, "", base)
        if (base ~ /^operator/) base = "operator"
        if (outer != "" && !(outer in type)) next
        if (!(base in word)) next
        printf "%s defines %s (%s), which looks exported, with no row in the table\n", def, shown, symbol; bad++
      }
      END {
        for (s in sig) if (!(s in defined)) { printf "%s: row %s \"%s\" has no function in the objects\n", table, sig[s], s; bad++ }
        if (bad) { printf "%d problem(s)\n", bad; exit 1 }
        print "; Module-definition file made from " table ": do not edit." > def ".tmp"
        print "EXPORTS" > def ".tmp"
        for (o = 1; o <= 65535; o++) {
          if (!(o in ord)) continue
          symbol = defined[ord[o]]
          printf "    %s @%d\n", symbol, o > def ".tmp"
        }
        close(def ".tmp")
        printf "%d ordinals written to %s\n", rows, def
      }' "$tmp.rows" "$tmp.names" "$tmp.syms"
    mv "$def.tmp" "$def"
    ;;

  dll)
    [ $# -eq 4 ] || die "usage: dll TABLE DLL OBJDUMP CXXFILT"
    table=$1 dll=$2 objdump=$3 filt=$4
    [ -f "$table" ] || die "no table $table"
    [ -f "$dll" ] || die "no DLL $dll"
    tmp=$(mktemp)
    trap 'rm -f "$tmp" "$tmp".*' EXIT
    table_rows "$table" > "$tmp.rows"
    "$objdump" -p "$dll" > "$tmp.p"
    # "name<TAB>ordinal" of every export by name: the name pointer table gives each name its
    # index in the export address table, which gives the ordinal (index + ordinal base).
    awk '
      /^Export Address Table -- Ordinal Base/ { base = $NF + 0; part = "eat"; next }
      /^\[Ordinal\/Name Pointer\] Table/ { part = "npt"; direct = ($0 ~ /Ordinal Base/); next }
      /^[[:space:]]*$/ { part = ""; next }
      part == "eat" && /\+base\[/ {
        line = $0; sub(/^[^[]*\[ */, "", line); idx = line + 0
        line = $0; sub(/^.*\+base\[ */, "", line); ordof[idx] = line + 0
        next
      }
      part == "npt" && /^[[:space:]]*\[/ {
        line = $0; sub(/^[^[]*\[ */, "", line); idx = line + 0
        name = $0; sub(/^[^]]*\][[:space:]]*/, "", name)
        o = direct ? idx : ((idx in ordof) ? ordof[idx] : idx + base)
        print name "\t" o
      }' "$tmp.p" | sort -u > "$tmp.exports"
    demangle_first "$tmp.exports" "$filt" "$tmp" > "$tmp.syms"
    awk -F'\t' -v table="$table" -v dll="$dll" "$rows_awk"'
      {
        name = $1; o = $2; shown = $3
        exported[shown] = o
        if (!(shown in sig)) { printf "%s exports %s (%s) under ordinal %s with no row in the table\n", dll, shown, name, o; bad++ }
        else if (sig[shown] != o) { printf "%s exports %s under ordinal %s, the table says %s\n", dll, shown, o, sig[shown]; bad++ }
      }
      END {
        for (s in sig) if (!(s in exported)) { printf "%s: row %s \"%s\" is not exported by %s\n", table, sig[s], s, dll; bad++ }
        if (bad) { printf "%d problem(s)\n", bad; exit 1 }
        printf "%d ordinals exported under their numbers by %s\n", rows, dll
      }' "$tmp.rows" "$tmp.syms"
    ;;

  *)
    die "unknown mode $mode"
    ;;
esac
