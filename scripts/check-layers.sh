#!/usr/bin/env bash
# The layers of the source folders: every #include of every folder that cmake/layers.txt
# checks must name a file of that folder or of a folder its row allows, and each row may
# allow only folders of the rows above it, so that no include can close a cycle. Prints
# each include that breaks the table as file:line, and fails when there is any; also fails
# when a folder with sources has no row, or when the table or the tree yields nothing to
# check.
#   scripts/check-layers.sh              the tree against cmake/layers.txt
#   scripts/check-layers.sh --self-test  the check on small trees made for it, one with a
#                                        planted cycle
set -uo pipefail

# check_tree ROOT: checks the tree at ROOT against ROOT/cmake/layers.txt.
check_tree() {
  local root=$1
  local table=$root/cmake/layers.txt
  if [ ! -f "$table" ]; then
    echo "check-layers: no table at $table" >&2
    return 1
  fi

  # The rows, in their order: folder names and what each may include.
  local -a folders=()
  local -A allowed=() checked=() rank=()
  local line folder list entry
  while IFS= read -r line; do
    [[ $line =~ ^\|([^|]*)\|([^|]*)\|[[:space:]]*$ ]] || continue
    folder=$(echo "${BASH_REMATCH[1]}" | xargs)
    list=$(echo "${BASH_REMATCH[2]}" | xargs)
    [[ $folder == folder || $folder =~ ^-+$ ]] && continue
    rank[$folder]=${#folders[@]}
    folders+=("$folder")
    case $list in
      "(not checked)") checked[$folder]=0; allowed[$folder]="" ;;
      "(nothing of ours)") checked[$folder]=1; allowed[$folder]="" ;;
      *) checked[$folder]=1; allowed[$folder]=$(echo "$list" | tr ',' ' ' | xargs) ;;
    esac
  done <"$table"
  if [ ${#folders[@]} -eq 0 ]; then
    echo "check-layers: $table has no rows" >&2
    return 1
  fi

  local failures=0
  # The table itself: each row names only folders of rows above it.
  for folder in "${folders[@]}"; do
    for entry in ${allowed[$folder]}; do
      if [ -z "${rank[$entry]+x}" ]; then
        echo "cmake/layers.txt: $folder may include $entry, which has no row"
        failures=$((failures + 1))
      elif [ "${rank[$entry]}" -ge "${rank[$folder]}" ]; then
        echo "cmake/layers.txt: $folder may include $entry, which is not below it"
        failures=$((failures + 1))
      fi
    done
  done

  # The folder of a path relative to root: the longest row that holds it, else its first part.
  folder_of() {
    local path=$1 best="" f
    for f in "${folders[@]}"; do
      if [[ $path == "$f"/* && ${#f} -gt ${#best} ]]; then
        best=$f
      fi
    done
    [ -n "$best" ] && echo "$best" || echo "${path%%/*}"
  }

  # Every top-level folder with sources belongs to a row (or holds one, as include/ does).
  local -a sources
  mapfile -t sources < <(cd "$root" && find . -path ./build -prune -o -path './.*' -prune -o \
    -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \
    -o -name '*.inc' \) -print | sed 's|^\./||' | sort)
  local file top
  local -A reported=()
  for file in "${sources[@]}"; do
    folder=$(folder_of "$file")
    [[ $file == */* ]] || folder=.
    if [ -z "${rank[$folder]+x}" ] && [ -z "${reported[$folder]+x}" ]; then
      reported[$folder]=1
      echo "$file: the folder $folder has sources but no row in cmake/layers.txt"
      failures=$((failures + 1))
    fi
  done

  # Every include of every checked folder.
  local count=0 number kind path target
  while IFS=$'\t' read -r file number kind path; do
    folder=$(folder_of "$file")
    [ "${checked[$folder]:-0}" = 1 ] || continue
    target=""
    if [ "$kind" = '"' ] && [ -f "$root/$(dirname "$file")/$path" ]; then
      target=$(folder_of "$(realpath -m --relative-to="$root" "$root/$(dirname "$file")/$path")")
    elif [[ $path == velmora/* ]]; then
      target=include/velmora
    elif [[ $path == */* ]]; then
      top=$(folder_of "$path")
      if [ -n "${rank[$top]+x}" ]; then
        target=$top
      elif [ "$kind" = '"' ]; then
        target="(no folder of the table)"
      fi
    elif [ "$kind" = '"' ]; then
      target="(no file beside it)"
    fi
    [ -n "$target" ] || continue  # a system or third-party header
    count=$((count + 1))
    [ "$target" = "$folder" ] && continue
    if [[ " ${allowed[$folder]} " == *" $target "* ]]; then
      continue
    fi
    local close='>'
    [ "$kind" = '"' ] && close='"'
    echo "$file:$number: $folder includes $target (#include $kind$path$close), which cmake/layers.txt does not allow"
    failures=$((failures + 1))
  done < <(cd "$root" && for folder in "${folders[@]}"; do
             [ "${checked[$folder]}" = 1 ] && [ -d "$folder" ] && printf '%s\n' "$folder"
           done | while IFS= read -r folder; do
             find "$folder" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' \
               -o -name '*.cpp' -o -name '*.inc' \) | sort
           done | xargs -r awk '
             match($0, /^[ \t]*#[ \t]*include[ \t]*["<][^">]*[">]/) {
               text = substr($0, RSTART, RLENGTH)
               sub(/^[ \t]*#[ \t]*include[ \t]*/, "", text)
               kind = substr(text, 1, 1)
               path = substr(text, 2, length(text) - 2)
               printf "%s\t%d\t%s\t%s\n", FILENAME, FNR, kind, path
             }')

  if [ "$count" -eq 0 ]; then
    echo "check-layers: no include of ours found under $root" >&2
    return 1
  fi
  if [ "$failures" -ne 0 ]; then
    echo "check-layers: $failures break(s) of the layers in cmake/layers.txt"
    return 1
  fi
  echo "check-layers: $count includes follow cmake/layers.txt"
}

# Small trees with a known answer: a clean one passes; a planted cycle, an include of an
# unknown folder, a table that allows a folder above its own, an upward include between two
# rooms of one folder (sub-folders with rows of their own) and a source left beside the
# rooms each fail, naming the place.
self_test() {
  local work
  work=$(mktemp -d)
  trap 'rm -rf "$work"' RETURN
  local ok=1 out

  make_tree() {
    rm -rf "$work/tree"
    mkdir -p "$work/tree/cmake" "$work/tree/base" "$work/tree/mid/sub" "$work/tree/top" "$work/tree/tests"
    cat >"$work/tree/cmake/layers.txt" <<'EOF'
| folder | may include |
|---|---|
| base | (nothing of ours) |
| mid | base |
| top | mid, base |
| tests | (not checked) |
EOF
    printf '#include <vector>\n#include <gtest/gtest.h>\n' >"$work/tree/base/a.h"
    printf '#include "base/a.h"\n#include "mid/sub/m.h"\n' >"$work/tree/mid/m.cpp"
    printf '#include "../m.h"\n' >"$work/tree/mid/sub/m.h"
    printf '// m\n' >"$work/tree/mid/m.h"
    printf '#include "mid/m.h"\n  #  include "local.h"\n#include "base/a.h"\n' >"$work/tree/top/t.cpp"
    printf '// local\n' >"$work/tree/top/local.h"
    printf '#include "top/t.h"\n#include "anything/else.h"\n' >"$work/tree/tests/t.cpp"
  }
  expect() {  # expect pass|fail TEXT: the check's verdict on the tree, and a line of its output
    local verdict=$1 text=$2
    out=$(check_tree "$work/tree" 2>&1)
    local status=$?
    if { [ "$verdict" = pass ] && [ $status -ne 0 ]; } || { [ "$verdict" = fail ] && [ $status -eq 0 ]; } ||
       [[ $out != *"$text"* ]]; then
      echo "check-layers self-test: expected $verdict with \"$text\", got status $status:"
      echo "$out"
      ok=0
    fi
  }

  make_tree
  expect pass "6 includes follow"
  printf '#include <vector>\n#include "mid/m.h"\n' >"$work/tree/base/a.h"
  expect fail 'base/a.h:2: base includes mid (#include "mid/m.h")'
  make_tree
  printf '#include "top/t.h"\n' >>"$work/tree/mid/sub/m.h"
  expect fail 'mid/sub/m.h:2: mid includes top'
  make_tree
  printf '#include "other/x.h"\n#include "nowhere.h"\n' >>"$work/tree/top/t.cpp"
  expect fail 'top/t.cpp:4: top includes (no folder of the table)'
  expect fail 'top/t.cpp:5: top includes (no file beside it)'
  make_tree
  sed -i 's/^| mid | base |$/| mid | base, top |/' "$work/tree/cmake/layers.txt"
  expect fail "mid may include top, which is not below it"
  make_tree
  mkdir -p "$work/tree/extra" && printf '// x\n' >"$work/tree/extra/x.c"
  expect fail "the folder extra has sources but no row"

  # Rooms of one folder, each with its row: a file belongs to the longest row that holds it,
  # so an include between two rooms is checked like one between two folders.
  make_rooms() {
    make_tree
    rm "$work/tree/top/t.cpp" "$work/tree/top/local.h" "$work/tree/tests/t.cpp"
    mkdir -p "$work/tree/top/low" "$work/tree/top/high"
    sed -i 's/^| top | mid, base |$/| top\/low | mid, base |\n| top\/high | top\/low, base |/' \
      "$work/tree/cmake/layers.txt"
    printf '#include "mid/m.h"\n' >"$work/tree/top/low/l.h"
    printf '#include "top/low/l.h"\n#include "base/a.h"\n#include "h.h"\n' >"$work/tree/top/high/h.cpp"
    printf '// h\n' >"$work/tree/top/high/h.h"
  }
  make_rooms
  expect pass "7 includes follow"
  printf '#include "top/high/h.h"\n' >>"$work/tree/top/low/l.h"
  expect fail 'top/low/l.h:2: top/low includes top/high (#include "top/high/h.h")'
  make_rooms
  printf '#include "../high/h.h"\n' >>"$work/tree/top/low/l.h"
  expect fail 'top/low/l.h:2: top/low includes top/high (#include "../high/h.h")'
  make_rooms
  printf '// left behind\n' >"$work/tree/top/loose.cpp"
  expect fail "top/loose.cpp: the folder top has sources but no row"

  [ $ok = 1 ] && echo "check-layers self-test: passed"
  [ $ok = 1 ]
}

case "${1:-}" in
  --self-test) self_test ;;
  "") check_tree "$(cd "$(dirname "$0")/.." && pwd)" ;;
  *) echo "usage: $0 [--self-test]" >&2; exit 2 ;;
esac
