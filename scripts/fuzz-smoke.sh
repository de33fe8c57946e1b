#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan/UBSan) and runs every fuzz target:
# first its committed regression inputs (fuzz/regressions/<target>/) once each, then
# fuzzing for N seconds from its committed corpus (fuzz/corpus/<target>/), with the
# dictionary fuzz/dict/<target>.dict when there is one. The committed folders are never
# written: new inputs go to a scratch corpus under the build folder.
#
#   scripts/fuzz-smoke.sh [SECONDS] [--build-dir DIR] [--jobs N] [--no-build] [TARGET...]
#
# SECONDS defaults to 60. --build-dir uses DIR instead of the preset's build/fuzz (it is
# configured like the preset when it has no cache yet). --jobs runs N targets at once
# (default 4). TARGET... limits the run to those targets. Findings (crash, leak, timeout,
# out-of-memory inputs) are kept in DIR/fuzz-smoke/artifacts/<target>/ and make the
# script exit 1.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=60
build_dir=
jobs=4
do_build=1
only=()
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) build_dir=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --no-build) do_build=0; shift ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    [0-9]*) seconds=$1; shift ;;
    *) only+=("$1"); shift ;;
  esac
done

# Every target that a fuzz/*.cmake declares with velmora_add_fuzzer(NAME ...).
mapfile -t targets < <(sed -n 's/^[[:space:]]*velmora_add_fuzzer(\([A-Za-z0-9_]*\).*/\1/p' fuzz/*.cmake | sort -u)
if [ ${#only[@]} -gt 0 ]; then
  targets=("${only[@]}")
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets declared in fuzz/*.cmake"; exit 1
fi

# Only the fuzz targets are built: the shared library does not link in this configuration
# (clang puts the sanitizer runtime into executables only).
if [ $do_build -eq 1 ]; then
  if [ -z "$build_dir" ]; then
    build_dir=$root/build/fuzz
    cmake --preset fuzz >"$root/build/fuzz.configure.log" 2>&1 || { cat "$root/build/fuzz.configure.log"; exit 1; }
    cmake --build --preset fuzz -j "$jobs" --target "${targets[@]}" >"$root/build/fuzz.build.log" 2>&1 ||
      { tail -n 60 "$root/build/fuzz.build.log"; exit 1; }
  else
    if [ ! -f "$build_dir/CMakeCache.txt" ]; then
      cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF -DVELMORA_SANITIZE=ON \
        >"$build_dir.configure.log" 2>&1 || { cat "$build_dir.configure.log"; exit 1; }
    fi
    cmake --build "$build_dir" -j "$jobs" --target "${targets[@]}" >"$build_dir.build.log" 2>&1 ||
      { tail -n 60 "$build_dir.build.log"; exit 1; }
  fi
fi
build_dir=$(realpath -m "${build_dir:-$root/build/fuzz}")

out=$build_dir/fuzz-smoke
rm -rf "$out"
mkdir -p "$out"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Runs one target; writes its verdict ("ok", or why not) into $out/<target>.result.
run_target() {
  local t=$1 bin=$build_dir/bin/$1 log=$out/$1.log
  mkdir -p "$out/corpus/$t" "$out/artifacts/$t"
  if [ ! -x "$bin" ]; then
    echo "not built" >"$out/$t.result"; return
  fi
  local regressions=()
  if [ -d "fuzz/regressions/$t" ]; then
    mapfile -t regressions < <(find "fuzz/regressions/$t" -type f ! -name '*.md' ! -name '.*' | sort)
  fi
  if [ ${#regressions[@]} -gt 0 ]; then
    if ! "$bin" -timeout=30 -rss_limit_mb=2560 "${regressions[@]}" >"$log.regressions" 2>&1; then
      echo "a regression input fails (see $log.regressions)" >"$out/$t.result"; return
    fi
  fi
  local seeds=() options=()
  [ -d "fuzz/corpus/$t" ] && seeds+=("fuzz/corpus/$t")
  [ -f "fuzz/dict/$t.dict" ] && options+=("-dict=fuzz/dict/$t.dict")
  if "$bin" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 -print_final_stats=1 "${options[@]}" \
       -artifact_prefix="$out/artifacts/$t/" "$out/corpus/$t" "${seeds[@]}" >"$log" 2>&1; then
    echo "ok" >"$out/$t.result"
  else
    echo "finding (see $log and $out/artifacts/$t/)" >"$out/$t.result"
  fi
}

echo "=== fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
running=0
for t in "${targets[@]}"; do
  run_target "$t" &
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then
    wait -n; running=$((running - 1))
  fi
done
wait

failed=0
for t in "${targets[@]}"; do
  verdict=$(cat "$out/$t.result" 2>/dev/null || echo "no result")
  execs=$(sed -n 's/^stat::number_of_executed_units: //p' "$out/$t.log" 2>/dev/null | tail -n 1)
  printf '%-24s %-10s executions %s\n' "$t" "${verdict%% *}" "${execs:-0}"
  if [ "$verdict" != "ok" ]; then
    echo "    $verdict"
    failed=1
  fi
done
exit $failed
