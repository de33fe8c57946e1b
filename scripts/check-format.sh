#!/usr/bin/env bash
# Checks that every C and C++ source of the tree is laid out as .clang-format says: names
# each file that clang-format would change and exits 1, with the command that fixes them.
# The layout is that of clang-format 14; without it the check is skipped (exit 0).
#   scripts/check-format.sh          every tracked source (not the fuzz corpora)
#   scripts/check-format.sh FILE...  only these files
# CLANG_FORMAT names the program to use (default: clang-format-14, else clang-format).
set -uo pipefail
cd "$(dirname "$0")/.."

tool=${CLANG_FORMAT:-}
if [ -z "$tool" ]; then
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null 2>&1; then
      tool=$candidate
      break
    fi
  done
fi
if [ -z "$tool" ] || ! command -v "$tool" >/dev/null 2>&1; then
  echo "check-format: clang-format not found; skipped (scripts/install-deps.sh installs it)"
  exit 0
fi
version=$("$tool" --version 2>/dev/null | sed -n 's/.*clang-format version \([0-9]*\).*/\1/p')
if [ "$version" != "14" ]; then
  echo "check-format: $tool is version ${version:-unknown}, the layout is that of clang-format 14; skipped"
  exit 0
fi

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.c' '*.h' '*.cc' '*.cpp' '*.hpp' '*.inc' ':!:fuzz/corpus*')
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no sources found"
  exit 1
fi

# One line per file that would change; a file clang-format cannot read counts as changed.
changed=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 16 -P "$(nproc 2>/dev/null || echo 2)" bash -c '
    tool=$1; shift
    for f in "$@"; do
      "$tool" --style=file "$f" 2>/dev/null | cmp -s - "$f" || echo "$f"
    done' _ "$tool" | sort)

if [ -n "$changed" ]; then
  count=$(printf '%s\n' "$changed" | wc -l)
  echo "check-format: $count of ${#files[@]} files not laid out as .clang-format says:"
  printf '  %s\n' $changed
  echo "fix them with:"
  echo "  $tool -i" $changed
  exit 1
fi
echo "check-format: ${#files[@]} files laid out as .clang-format says"
