#!/usr/bin/env bash
# Installs what is missing, checks the layers of the source folders (scripts/check-layers.sh)
# and the layout of the sources (scripts/check-format.sh),
# builds the three configurations and runs every test:
#   native       Linux, g++
#   native-asan  Linux, g++, AddressSanitizer and UndefinedBehaviorSanitizer
#   mingw-i686   Velmora.dll and the test programs for 32-bit Windows, run under Wine
# then the SDK as a client developer gets it (scripts/check-sdk.sh: header table, installed
# trees, release package), the threaded programs under ThreadSanitizer (native-tsan) and every
# fuzz target for 60 seconds from its committed corpus (scripts/fuzz-smoke.sh).
# Exits non-zero when anything fails.
#
#   scripts/test-all.sh [--jobs N]
#
# --jobs N (or VELMORA_JOBS=N) caps the build and test jobs, also those of the SDK check and
# the fuzzing, at N, for a machine that others share; by default every core is used.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

jobs=${VELMORA_JOBS:-}
while [ $# -gt 0 ]; do
  case $1 in
    --jobs) jobs=${2:-}; shift 2 || shift ;;
    --jobs=*) jobs=${1#--jobs=}; shift ;;
    *) echo "usage: scripts/test-all.sh [--jobs N]" >&2; exit 2 ;;
  esac
done
if [ -n "$jobs" ] && ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "scripts/test-all.sh: --jobs (or VELMORA_JOBS) takes a number of at least 1, not \"$jobs\"" >&2
  exit 2
fi
[ -z "$jobs" ] && jobs=$(nproc 2>/dev/null || echo 2)
# The scripts run from here (the SDK check, the package) take the same cap.
export VELMORA_JOBS=$jobs

bash scripts/install-deps.sh full || exit 1

export VELMORA_WINEPREFIX=$root/build/wineprefix
export CTEST_OUTPUT_ON_FAILURE=1
# Every build configured from here on treats compiler warnings as errors.
export VELMORA_WERROR=ON
failed=()

run_preset() {
  local preset=$1
  echo "=== $preset: configure and build"
  if ! cmake --preset "$preset" >"build/$preset.configure.log" 2>&1; then
    cat "build/$preset.configure.log"; failed+=("$preset (configure)"); return
  fi
  if ! cmake --build --preset "$preset" -j "$jobs" >"build/$preset.build.log" 2>&1; then
    tail -n 60 "build/$preset.build.log"; failed+=("$preset (build)"); return
  fi
  echo "=== $preset: tests"
  if ! ctest --preset "$preset" -j "$jobs"; then
    failed+=("$preset (tests)")
  fi
}

# The layers first: every include of every source folder as cmake/layers.txt allows, after
# the check has shown on trees made for it that it finds a planted cycle.
echo "=== layers: includes against cmake/layers.txt"
if ! { bash scripts/check-layers.sh --self-test && bash scripts/check-layers.sh; }; then
  failed+=("layers")
fi

# The layout: every C and C++ source as .clang-format says (skipped without clang-format 14).
echo "=== format: sources against .clang-format"
if ! bash scripts/check-format.sh; then
  failed+=("format")
fi

mkdir -p build
for preset in native native-asan mingw-i686; do
  run_preset "$preset"
done

# The Windows build's exports and imports: only system DLLs, the three names by ordinal.
dll=build/mingw-i686/bin/Velmora.dll
if [ -f "$dll" ]; then
  echo "=== Velmora.dll imports"
  i686-w64-mingw32-objdump -p "$dll" | grep 'DLL Name' | sed 's/^[[:space:]]*//'
  if i686-w64-mingw32-objdump -p "$dll" | grep 'DLL Name' | grep -viqE 'kernel32|msvcrt|user32|advapi32|version'; then
    echo "Velmora.dll imports a DLL that is not a Windows system DLL"; failed+=("dll imports")
  fi
fi
# SDK: the header with every compiler and standard, the installed native and mingw-i686
# trees with a consumer project built against each, and the release package.
echo "=== SDK: header, installed trees, release package"
bash scripts/check-sdk.sh || failed+=("sdk")
WINEPREFIX=$VELMORA_WINEPREFIX wineserver -k >/dev/null 2>&1 || true

# ThreadSanitizer: the programs whose tests run the library on several threads at once.
tsan_tests=(test_e2e_stress test_collection test_xml test_brokercfg test_conformance)
echo "=== native-tsan: configure and build ${tsan_tests[*]}"
if cmake --preset native-tsan >build/native-tsan.configure.log 2>&1 &&
   cmake --build --preset native-tsan -j "$jobs" --target "${tsan_tests[@]}" >build/native-tsan.build.log 2>&1; then
  echo "=== native-tsan: tests"
  regex="^($(IFS='|'; echo "${tsan_tests[*]}"))\$"
  TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" ctest --preset native-tsan -R "$regex" || failed+=("native-tsan (tests)")
else
  tail -n 60 build/native-tsan.build.log build/native-tsan.configure.log; failed+=("native-tsan (build)")
fi

# Fuzzing from the committed corpora, every target for 60 seconds.
fuzz_jobs=$jobs
[ "$fuzz_jobs" -gt 8 ] && fuzz_jobs=8
echo "=== fuzz: every target for 60 s, $fuzz_jobs at a time"
bash scripts/fuzz-smoke.sh 60 --jobs "$fuzz_jobs" || failed+=("fuzz")

if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all configurations passed"
