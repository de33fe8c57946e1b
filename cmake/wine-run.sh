#!/usr/bin/env bash
# Runs one Windows program under Wine for ctest. The output goes through a file:
# a wineserver started by this run would otherwise hold ctest's pipe open.
#   wine-run.sh PROGRAM ARGS...                           in the default locale (code page 1252)
#   wine-run.sh --zh-cn-locales DIR PROGRAM ARGS...       in code page 936: DIR holds the
#       zh_CN.UTF-8 locale that the build made; the run gets a Wine prefix of its own
set -u
prefix=${VELMORA_WINEPREFIX:-${TMPDIR:-/tmp}/velmora-wineprefix}
if [ "${1:-}" = "--zh-cn-locales" ]; then
  locales=$2
  shift 2
  if [ ! -f "$locales/zh_CN.UTF-8/LC_CTYPE" ]; then
    echo "wine-run.sh: no zh_CN.UTF-8 locale in $locales (the build makes it)" >&2
    exit 1
  fi
  # Wine reads its code page from LC_CTYPE: LC_ALL and the LC_ variables would win over LANG.
  unset LC_ALL LANGUAGE $(env | sed -n 's/^\(LC_[A-Z_]*\)=.*/\1/p')
  export LOCPATH=$locales LANG=zh_CN.UTF-8
  prefix=$prefix-cp936
fi
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$prefix"
# The first run makes the prefix. ctest starts several programs at once, and programs that
# start while another one is still making the prefix can fail to start: the first one makes
# it under a lock, the others wait for it.
if [ ! -f "$prefix/.velmora-ready" ]; then
  (
    flock 9
    if [ ! -f "$prefix/.velmora-ready" ]; then
      wineboot -i >/dev/null 2>&1 </dev/null
      wineserver -w >/dev/null 2>&1
      touch "$prefix/.velmora-ready"
    fi
  ) 9>"$prefix.lock"
fi
out=$(mktemp)
wine "$@" >"$out" 2>&1 </dev/null
rc=$?
cat "$out"
rm -f "$out"
exit $rc
