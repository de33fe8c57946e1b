#!/usr/bin/env bash
# Runs one Windows test program under Wine with a console. Wine gives a program a console
# when its standard input is a terminal, so the program runs in a pseudo-terminal (script),
# its output still into a file. VELMORA_REQUIRE_CONSOLE is set: a test that finds no console
# fails instead of skipping.
#   wine-console-run.sh WINE_RUN [--zh-cn-locales DIR] PROGRAM ARGS...
# WINE_RUN is cmake/wine-run.sh, which makes the Wine prefix (a first run of the program only
# lists its tests); the locale option is the same as its own.
set -u
wine_run=$1
shift
"$wine_run" "$@" --gtest_list_tests >/dev/null || exit 1
prefix=${VELMORA_WINEPREFIX:-${TMPDIR:-/tmp}/velmora-wineprefix}
if [ "${1:-}" = "--zh-cn-locales" ]; then
  unset LC_ALL LANGUAGE $(env | sed -n 's/^\(LC_[A-Z_]*\)=.*/\1/p')
  export LOCPATH=$2 LANG=zh_CN.UTF-8
  prefix=$prefix-cp936
  shift 2
fi
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" VELMORA_REQUIRE_CONSOLE=1
out=$(mktemp)
command=$(printf '%q ' wine "$@")
script -qec "$command >$(printf '%q' "$out") 2>&1" /dev/null </dev/null >/dev/null 2>&1
rc=$?
cat "$out"
rm -f "$out"
exit $rc
