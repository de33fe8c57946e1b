#!/usr/bin/env bash
# Runs every native test program under valgrind memcheck. A definite, indirect or possible
# leak, an invalid read or write, a use of uninitialised memory or a bad free fails the run.
#
#   scripts/valgrind.sh [--build-dir DIR] [--jobs N] [--no-build] [TEST...]
#
# Uses its own plain (unsanitized) RelWithDebInfo build, build/valgrind by default. --jobs
# runs N test programs at once (default 4). TEST... limits the run to those programs.
# Each program's valgrind log is DIR/valgrind/<test>.log. The environment variable
# VELMORA_E2E_QUICK=1 is set, so the end-to-end tests take their short form (fewer stress
# calls, no gigabyte files) that valgrind can finish in reasonable time.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build_dir=$root/build/valgrind
jobs=4
do_build=1
only=()
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) build_dir=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --no-build) do_build=0; shift ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) only+=("$1"); shift ;;
  esac
done

build_dir=$(realpath -m "$build_dir")
command -v valgrind >/dev/null || { echo "valgrind is not installed (apt-get install valgrind)"; exit 1; }

if [ $do_build -eq 1 ]; then
  if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=gcc \
      -DCMAKE_CXX_COMPILER=g++ >"$build_dir.configure.log" 2>&1 || { cat "$build_dir.configure.log"; exit 1; }
  fi
  cmake --build "$build_dir" -j "$jobs" >"$build_dir.build.log" 2>&1 || { tail -n 60 "$build_dir.build.log"; exit 1; }
fi

# The programs that ctest runs, by name (each velmora_add_test program is bin/<name>).
if [ ${#only[@]} -gt 0 ]; then
  tests=("${only[@]}")
else
  mapfile -t tests < <(ctest --test-dir "$build_dir" -N 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: *\([^ ]*\).*/\1/p')
fi
if [ ${#tests[@]} -eq 0 ]; then
  echo "no test programs found in $build_dir"; exit 1
fi

out=$build_dir/valgrind
rm -rf "$out"
mkdir -p "$out"
export VELMORA_E2E_QUICK=1

# Cases that cannot pass under valgrind for reasons of valgrind's own: its virtual processor
# answers CPUID with a signature of its choosing, unlike /proc/cpuinfo and unlike a program
# started outside valgrind.
exclude='-ProcessorInfoTest.QueryAgreesWithProcCpuinfo:ToolCryptTest.FingerprintIsTheExportText'

run_test() {
  local t=$1 bin=$build_dir/bin/$1 log=$out/$1.log start end
  start=$(date +%s)
  if [ ! -x "$bin" ]; then
    echo "missing 0" >"$out/$t.result"; return
  fi
  (cd "$build_dir/tests" && valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
      --show-leak-kinds=definite,indirect,possible --errors-for-leak-kinds=definite,indirect,possible \
      --track-origins=yes --num-callers=30 --suppressions="$root/scripts/valgrind.supp" \
      --log-file="$log" "$bin" --gtest_color=no --gtest_filter="$exclude" >"$log.out" 2>&1)
  local rc=$?
  end=$(date +%s)
  if [ $rc -eq 0 ]; then
    echo "ok $((end - start))" >"$out/$t.result"
  elif [ $rc -eq 99 ]; then
    echo "memcheck $((end - start))" >"$out/$t.result"
  else
    echo "test-failure($rc) $((end - start))" >"$out/$t.result"
  fi
}

echo "=== ${#tests[@]} test programs under valgrind memcheck, $jobs at a time"
t0=$(date +%s)
running=0
for t in "${tests[@]}"; do
  run_test "$t" &
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then
    wait -n; running=$((running - 1))
  fi
done
wait
t1=$(date +%s)

failed=0
for t in "${tests[@]}"; do
  read -r verdict secs <"$out/$t.result" || verdict="no-result"
  printf '%-28s %-18s %5ss\n' "$t" "$verdict" "${secs:-?}"
  if [ "$verdict" != "ok" ]; then
    failed=1
    [ -f "$out/$t.log" ] && grep -E '^==[0-9]+== (Invalid|Conditional|Use of|Mismatched|.*definitely|.*indirectly|.*possibly|ERROR SUMMARY)' "$out/$t.log" | head -n 8 | sed 's/^/    /'
  fi
done
echo "total wall time $((t1 - t0))s"
exit $failed
