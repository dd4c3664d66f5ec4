#!/bin/sh
# Checks check_ordinals.sh itself on a small library made here: the tables it must accept and
# the faults it must catch, for the Linux check and for the Windows module-definition file and
# export directory.
#
#   check_ordinals_test.sh linux   CXX NM CXXFILT
#   check_ordinals_test.sh windows CXX NM CXXFILT OBJDUMP DLLTOOL
set -eu
mode=$1; cxx=$2; nm=$3; filt=$4; objdump=${5:-}; dlltool=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
check="$here/check_ordinals.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
pass() { echo "ok: $1"; }
fail() { echo "FAILED: $1" >&2; failures=$((failures + 1)); }

# expect_ok WHY COMMAND...: the command succeeds.
expect_ok() {
  why=$1; shift
  if "$@" > out.txt 2>&1; then pass "$why"; else fail "$why"; cat out.txt >&2; fi
}
# expect_fault WHY PATTERN COMMAND...: the command fails and says PATTERN.
expect_fault() {
  why=$1 pattern=$2; shift 2
  if "$@" > out.txt 2>&1; then fail "$why (accepted)"; cat out.txt >&2
  elif grep -q -- "$pattern" out.txt; then pass "$why"
  else fail "$why (no \"$pattern\")"; cat out.txt >&2; fi
}

# A public header with a free function, an operator, a type with members and a C function; the
# source adds what a library keeps to itself.
cat > lib.h <<'H'
#pragma once
#include <cstdio>
#if defined(_WIN32)
#  define LIB_API
#  define LIB_CALL __stdcall
#else
#  define LIB_API __attribute__((visibility("default")))
#  define LIB_CALL
#endif
struct LIB_API tagPt { double x; double y; double Length() const; tagPt& operator+=(const tagPt& o); };
LIB_API tagPt BuildPt(double x, double y);
LIB_API long PrintPt(FILE* f, const tagPt& p);
LIB_API tagPt operator-(const tagPt& a, const tagPt& b);
inline double Twice(double v) { return 2 * v; }
extern "C" LIB_API long ConvertPt(const tagPt* p, long* out);
extern "C" LIB_API long LIB_CALL ConvertPtCall(const tagPt* p);
H
cat > lib.cpp <<'C'
#include "lib.h"
#include <cmath>
namespace { double Square(double v) { return v * v; } }
namespace libdetail { double Hypot(double a, double b) { return std::sqrt(Square(a) + Square(b)); } }
double SharedHelper(double v) { return Twice(v); }
double tagPt::Length() const { return libdetail::Hypot(x, y) + SharedHelper(0); }
tagPt& tagPt::operator+=(const tagPt& o) { x += o.x; y += o.y; return *this; }
tagPt BuildPt(double x, double y) { tagPt p; p.x = x; p.y = y; return p; }
long PrintPt(FILE* f, const tagPt& p) { return std::fprintf(f, "%g %g\n", p.x, p.y) < 0 ? 2 : 0; }
tagPt operator-(const tagPt& a, const tagPt& b) { return BuildPt(a.x - b.x, a.y - b.y); }
extern "C" long ConvertPt(const tagPt* p, long* out) { *out = (long)Twice(p->x); return 0; }
extern "C" long LIB_CALL ConvertPtCall(const tagPt* p) { return (long)p->y; }
C
cat > caller.cpp <<'C'
#include "lib.h"
int main() { tagPt p = BuildPt(1, 2); long out = 0; return (int)(ConvertPt(&p, &out) + ConvertPtCall(&p) + p.Length()); }
C

cat > good.ord <<'T'
# the whole table
10 BuildPt(double, double)
15 PrintPt(_IO_FILE*, tagPt const&)
11 tagPt::Length() const
12 tagPt::operator+=(tagPt const&)
13 operator-(tagPt const&, tagPt const&)
3 ConvertPt
4 ConvertPtCall
T
grep -v 'operator-' good.ord > missing_row.ord
{ cat good.ord; echo "14 BuildPt(double)"; } > stray_row.ord
sed 's/^3 ConvertPt/10 ConvertPt/' good.ord > twice.ord
sed 's/^3 ConvertPt/x3 ConvertPt/' good.ord > bad_number.ord

case "$mode" in
  linux)
    "$cxx" -std=c++17 -fPIC -fvisibility=hidden -fvisibility-inlines-hidden -O1 -shared -o liblib.so lib.cpp
    expect_ok "the whole table matches the exports" sh "$check" check good.ord liblib.so "$nm" "$filt"
    expect_fault "an export with no row fails" "with no row" sh "$check" check missing_row.ord liblib.so "$nm" "$filt"
    expect_fault "a row with no export fails" "has no exported symbol" sh "$check" check stray_row.ord liblib.so "$nm" "$filt"
    expect_fault "an ordinal twice fails" "stands twice" sh "$check" check twice.ord liblib.so "$nm" "$filt"
    ;;
  windows)
    # Both optimisation levels: without optimisation the inline function and library templates
    # stand in the object as COMDAT copies, which are not the library's exports.
    for opt in -O0 -O2; do
      "$cxx" -std=c++17 $opt -c -o lib.o lib.cpp
      expect_ok "$opt: the whole table gives the module-definition file" \
        sh "$check" def good.ord lib.def "$nm" "$filt" lib.h -- lib.o
      if grep -q '^    _Z7BuildPtdd @10$' lib.def && grep -q '^    ConvertPt @3$' lib.def \
         && grep -q '^    ConvertPtCall@4 @4$' lib.def && [ "$(grep -c ' @' lib.def)" -eq 7 ]; then pass "$opt: the file names every row once, undecorated"
      else fail "$opt: the file names every row once, undecorated"; cat lib.def >&2; fi
      expect_fault "$opt: a function of the header with no row fails" "looks exported" \
        sh "$check" def missing_row.ord lib.def "$nm" "$filt" lib.h -- lib.o
      [ ! -f lib.def ] && pass "$opt: a failed check leaves no file" || fail "$opt: a failed check leaves no file"
      expect_fault "$opt: a row with no function fails" "has no function" \
        sh "$check" def stray_row.ord lib.def "$nm" "$filt" lib.h -- lib.o
      expect_fault "$opt: an ordinal twice fails" "stands twice" \
        sh "$check" def twice.ord lib.def "$nm" "$filt" lib.h -- lib.o
      expect_fault "$opt: an ordinal that is no number fails" "bad ordinal" \
        sh "$check" def bad_number.ord lib.def "$nm" "$filt" lib.h -- lib.o
    done
    sh "$check" def good.ord lib.def "$nm" "$filt" lib.h -- lib.o > /dev/null
    # Linked as the build links a DLL: __stdcall names exported plain, the import library made
    # again from the module-definition file so that callers find the decorated names.
    "$cxx" -shared -static -o lib.dll lib.o lib.def -Wl,--kill-at
    expect_ok "the DLL exports every row under its ordinal" sh "$check" dll good.ord lib.dll "$objdump" "$filt"
    expect_ok "a caller links against the import library" \
      sh -c '"$1" --kill-at --input-def lib.def --dllname lib.dll --output-lib liblib.dll.a &&
             "$2" -std=c++17 -static -o caller.exe caller.cpp liblib.dll.a' sh "$dlltool" "$cxx"
    sed 's/^3 ConvertPt$/7 ConvertPt/' good.ord > moved.ord
    expect_fault "an export under another ordinal fails" "the table says" \
      sh "$check" dll moved.ord lib.dll "$objdump" "$filt"
    expect_fault "an export with no row in the DLL fails" "with no row" \
      sh "$check" dll missing_row.ord lib.dll "$objdump" "$filt"
    expect_fault "a row the DLL does not export fails" "is not exported" \
      sh "$check" dll stray_row.ord lib.dll "$objdump" "$filt"
    ;;
  *)
    echo "unknown mode $mode" >&2; exit 2 ;;
esac

if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed" >&2; exit 1; fi
echo "all checks passed"
