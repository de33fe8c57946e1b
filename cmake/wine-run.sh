#!/usr/bin/env bash
# Runs one Windows program under Wine for ctest. The output goes through a file:
# a wineserver started by this run would otherwise hold ctest's pipe open.
set -u
prefix=${VELMORA_WINEPREFIX:-${TMPDIR:-/tmp}/velmora-wineprefix}
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$prefix"
out=$(mktemp)
wine "$@" >"$out" 2>&1 </dev/null
rc=$?
cat "$out"
rm -f "$out"
exit $rc
