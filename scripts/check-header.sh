#!/usr/bin/env bash
# The public header in every compiler and language standard a client may use: each row
# compiles tests/module/header/header_check.c with warnings as errors, and must fail to
# compile tests/module/header/layout_check_fails.c at its check (so the compile-time check
# works in that mode). Compilers that are not installed are reported and skipped; the step
# fails when a row fails or when no compiler at all was found.
#   scripts/check-header.sh
set -uo pipefail
cd "$(dirname "$0")/.."

dir=tests/module/header
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# velmora.h includes velmora/version.h, which the build generates from the project version.
cmake -DOUT_DIR="$work/include" -P cmake/version-header.cmake || exit 1
warnings=(-Wall -Wextra -Wpedantic -Wundef -Werror)
msvc=(--target=i686-pc-windows-msvc)
# Visual C++ 2008 (_MSC_VER 1500) has no <stdint.h>: a poisoned one proves it is not used.
msvc2008=(--target=i686-pc-windows-msvc -fms-compatibility-version=15.00 -I"$dir/no_stdint")

# name | compiler | language | standards | extra flags (a bash array name)
rows=(
  "gcc|gcc|c|c89 c99 c11|none"
  "g++|g++|c++|c++98 c++11 c++17|none"
  "clang|clang|c|c89 c99 c11|none"
  "clang++|clang++|c++|c++98 c++11 c++17|none"
  "i686-w64-mingw32-gcc|i686-w64-mingw32-gcc-posix|c|c89 c99 c11|none"
  "i686-w64-mingw32-g++|i686-w64-mingw32-g++-posix|c++|c++98 c++11 c++17|none"
  "clang, MSVC 2019 mode|clang|c|c89 c99 c11|msvc"
  "clang++, MSVC 2019 mode|clang++|c++|c++98 c++11 c++17|msvc"
  "clang, MSVC 2008 mode|clang|c|c89|msvc2008"
  "clang++, MSVC 2008 mode|clang++|c++|c++98|msvc2008"
)

none=()
passed=0
failed=()
skipped=()
printf '%-28s %-8s %s\n' compiler standard result
for row in "${rows[@]}"; do
  IFS='|' read -r name cc lang stds extra <<<"$row"
  if ! command -v "$cc" >/dev/null 2>&1; then
    skipped+=("$name")
    continue
  fi
  declare -n flags=$extra
  for std in $stds; do
    result=ok
    if ! "$cc" "${flags[@]}" -x "$lang" -std="$std" "${warnings[@]}" -Iinclude -I"$work/include" \
        -c "$dir/header_check.c" -o "$work/check.o" >"$work/log" 2>&1; then
      result="FAILED: does not compile cleanly"
    elif "$cc" "${flags[@]}" -x "$lang" -std="$std" -Iinclude -I"$work/include" \
        -c "$dir/layout_check_fails.c" -o "$work/fails.o" >"$work/fail.log" 2>&1; then
      result="FAILED: a false layout check compiled"
    elif ! grep -q 'layout_check_fails.c:5' "$work/fail.log"; then
      result="FAILED: the false layout check failed elsewhere"
      cp "$work/fail.log" "$work/log"
    fi
    printf '%-28s %-8s %s\n' "$name" "$std" "$result"
    if [ "$result" = ok ]; then
      passed=$((passed + 1))
    else
      sed 's/^/    /' "$work/log" | head -n 20
      failed+=("$name -std=$std")
    fi
  done
  unset -n flags
done

[ ${#skipped[@]} -ne 0 ] && echo "not installed, skipped: ${skipped[*]}"
if [ ${#failed[@]} -ne 0 ]; then
  echo "header check failed: ${failed[*]}"
  exit 1
fi
if [ "$passed" -eq 0 ]; then
  echo "header check: no compiler found"
  exit 1
fi
echo "header check: every row passed"
