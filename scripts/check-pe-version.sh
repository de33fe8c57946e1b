#!/usr/bin/env bash
# The Windows version a program or DLL says it needs against the one it does need: for each
# file, the PE header's operating-system and subsystem versions must both equal the newest
# version among its imports (scripts/windows-api-versions.txt gives each import's version).
# An import the table does not list fails the check, so a new import is looked up once.
#   scripts/check-pe-version.sh FILE.dll|FILE.exe...
set -uo pipefail
table=$(dirname "$0")/windows-api-versions.txt
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
[ $# -gt 0 ] || { echo "usage: $0 FILE..." >&2; exit 2; }
status=0
for file in "$@"; do
  if ! headers=$("$objdump" -p "$file" 2>&1); then
    echo "$file: $headers"; status=1; continue
  fi
  field() { awk -v name="$1" '$1 == name {print $2; exit}' <<<"$headers"; }
  os="$(field MajorOSystemVersion).$(field MinorOSystemVersion)"
  subsystem="$(field MajorSubsystemVersion).$(field MinorSubsystemVersion)"
  # "dll function" for every import, DLL names in lower case.
  imports=$(awk '/^\tDLL Name:/ {dll = tolower($3); next} /^\tvma:/ {next}
                 /^$/ {dll = ""} dll != "" && /^\t[0-9a-f]+\t/ {print dll, $NF}' <<<"$headers")
  verdict=$(awk -v os="$os" -v subsystem="$subsystem" -v file="$file" '
    function newer(a, b,   x, y) { split(a, x, "."); split(b, y, ".");
      return x[1] + 0 > y[1] + 0 || (x[1] + 0 == y[1] + 0 && x[2] + 0 > y[2] + 0) }
    FNR == NR { if ($0 !~ /^#/ && NF == 3) version[$1 " " $2] = $3; next }
    { v = version[$1 " " $2]; if (v == "") v = version[$1 " *"]
      if (v == "") { printf "%s: import %s!%s is not in windows-api-versions.txt\n", file, $1, $2; bad = 1; next }
      if (newest == "" || newer(v, newest)) { newest = v; by = $1 "!" $2 } }
    END {
      if (newest == "") newest = "5.0"
      if (os != newest || subsystem != newest) {
        printf "%s: PE header says OS %s, subsystem %s; the newest import (%s) needs %s\n", file, os, subsystem, by, newest; bad = 1 }
      else printf "%s: OS and subsystem version %s, as its newest import %s needs\n", file, os, by
      exit bad }' "$table" - <<<"$imports")
  rc=$?
  echo "$verdict"
  [ $rc -eq 0 ] || status=1
done
exit $status
