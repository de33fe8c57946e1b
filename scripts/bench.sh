#!/usr/bin/env bash
# Builds the "bench" preset, runs the benchmark programs (bench_crypto, bench_xml, bench_e2e,
# bench_memory), each of which prints its summary tables and writes them as Markdown, and
# puts those tables with a description of the machine into bench/README.md between the
# lines "<!-- figures:begin -->" and "<!-- figures:end -->".
#
#   scripts/bench.sh [--quick] [--repetitions N] [--full] [--fuzz SECONDS] [--no-build]
#                    [--no-readme] [--jobs N] [--out DIR] [--bin DIR] [PROGRAM...]
#
# --quick      shorter runs (--benchmark_min_time=0.05): rougher figures, for a quick look
# --repetitions N  each run N times; the tables take the median (steadier on a busy machine)
# --full       also the top-level parse of 200,000 instructions and 200,000 elements (once;
#              minutes today)
# --fuzz S     also the rate of the encrypted-export fuzz target (fuzz preset, ASan/UBSan,
#              libFuzzer) over S seconds from a scratch copy of its committed corpus
# --no-build   use the programs already built
# --no-readme  leave bench/README.md alone (the tables are still in DIR)
# --jobs N     build with N jobs (default 6)
# --out DIR    where the console output, JSON and Markdown of each program go
#              (default build/bench/results)
# --bin DIR    run the programs in DIR instead (no build): a copy of an older build, to
#              measure it while the tree is rebuilt
# PROGRAM...   only these programs (for example bench_e2e); the README is then left alone
#
# Run it on a quiet machine: the figures are wall-clock times.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

quick=0
repetitions=1
full=0
fuzz_seconds=0
do_build=1
do_readme=1
jobs=6
out=$root/build/bench/results
bin=$root/build/bench/bin
only=()
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=1; shift ;;
    --repetitions) repetitions=$2; shift 2 ;;
    --full) full=1; shift ;;
    --fuzz) fuzz_seconds=$2; shift 2 ;;
    --no-build) do_build=0; shift ;;
    --no-readme) do_readme=0; shift ;;
    --jobs) jobs=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --bin) bin=$(cd "$2" && pwd) || exit 2; do_build=0; shift 2 ;;
    -h|--help) sed -n '2,26p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    bench_*) only+=("$1"); shift ;;
    *) echo "unknown argument: $1"; exit 2 ;;
  esac
done

programs=(bench_crypto bench_xml bench_e2e bench_memory)
if [ ${#only[@]} -gt 0 ]; then
  programs=("${only[@]}")
  do_readme=0
fi

mkdir -p "$out" "$root/build"
out=$(cd "$out" && pwd)  # the fuzz run writes into it from a scratch folder
if [ $do_build -eq 1 ]; then
  echo "=== bench: configure and build"
  cmake --preset bench >"$root/build/bench.configure.log" 2>&1 || { cat "$root/build/bench.configure.log"; exit 1; }
  cmake --build --preset bench -j "$jobs" >"$root/build/bench.build.log" 2>&1 ||
    { tail -n 60 "$root/build/bench.build.log"; exit 1; }
fi

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
extra=()
[ $quick -eq 1 ] && extra+=(--benchmark_min_time=0.05)
[ "$repetitions" -gt 1 ] && extra+=(--benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true)
failed=0
for program in "${programs[@]}"; do
  echo "=== $program"
  binary=$bin/$program
  if [ ! -x "$binary" ]; then echo "$binary is not built"; failed=1; continue; fi
  if ! VELMORA_BENCH_FULL=$full "$binary" "${extra[@]}" --benchmark_out="$out/$program.json" \
      --benchmark_out_format=json --velmora-markdown="$out/$program.md" >"$out/$program.txt" 2>&1; then
    tail -n 30 "$out/$program.txt"; failed=1; continue
  fi
  cat "$out/$program.md"
done

fuzz_md=$out/fuzz.md
rm -f "$fuzz_md"
if [ "$fuzz_seconds" -gt 0 ]; then
  echo "=== fuzz: export_read_xmb for $fuzz_seconds s"
  cmake --preset fuzz >"$root/build/fuzz.configure.log" 2>&1 &&
    cmake --build --preset fuzz -j "$jobs" --target export_read_xmb >"$root/build/fuzz.build.log" 2>&1 ||
    { tail -n 40 "$root/build/fuzz.build.log"; exit 1; }
  scratch=$(mktemp -d)
  cp "$root/fuzz/corpus/export_read_xmb/"* "$scratch/"
  inputs=$(ls "$scratch" | wc -l)
  (cd "$scratch" && "$root/build/fuzz/bin/export_read_xmb" -max_total_time="$fuzz_seconds" -print_final_stats=1 \
      "$scratch" >"$out/fuzz.txt" 2>&1)
  rm -rf "$scratch"
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$out/fuzz.txt")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/fuzz.txt")
  {
    echo
    echo "### fuzz/export_read_xmb_fuzzer"
    echo
    echo "#### Rate of the encrypted-export fuzz target (fuzz preset: clang, libFuzzer, ASan/UBSan)"
    echo
    echo "| run | seconds | inputs run | inputs per second |"
    echo "|---|---:|---:|---:|"
    echo "| from the committed corpus ($inputs inputs) | $fuzz_seconds | ${runs:--} | ${rate:--} |"
    echo
    echo "Each input makes twelve reading calls (both exports, every host list, the encrypted file and its twin)."
  } >"$fuzz_md"
  echo "inputs per second: ${rate:--}"
fi

if [ $do_readme -eq 1 ] && [ $failed -eq 0 ]; then
  readme=$root/bench/README.md
  cpu=$(lscpu | sed -n 's/^Model name: *//p' | head -n 1)
  cores=$(nproc)
  memory=$(free -g | awk '/^Mem:/ {print $2 " GiB"}')
  system=$(. /etc/os-release 2>/dev/null && echo "$PRETTY_NAME")
  compiler=$(g++ --version | head -n 1)
  libc=$(ldd --version | head -n 1 | sed 's/^ldd //')
  peers="OpenSSL $(pkg-config --modversion openssl 2>/dev/null), pugixml $(pkg-config --modversion pugixml 2>/dev/null), tinyxml2 $(pkg-config --modversion tinyxml2 2>/dev/null), iconv of $libc"
  gbench=$(dpkg-query -W -f='${Version}' libbenchmark-dev 2>/dev/null)
  commit=$(git rev-parse --short HEAD 2>/dev/null)
  [ -n "$(git status --porcelain -- . ':!bench/README.md' 2>/dev/null)" ] && commit="$commit with uncommitted changes"
  mode="default run lengths"
  [ $quick -eq 1 ] && mode="--quick (short runs, rougher figures)"
  [ "$repetitions" -gt 1 ] && mode="$mode, medians of $repetitions repetitions"
  [ $full -eq 1 ] && mode="$mode, --full"
  figures=$(mktemp)
  {
    echo "<!-- figures:begin -->"
    echo "<!-- Written by scripts/bench.sh from the benchmark programs' own tables; do not edit by hand. -->"
    echo
    echo "Run on $(date -u '+%Y-%m-%d %H:%M UTC'), commit $commit, $mode."
    echo
    echo "| machine | |"
    echo "|---|---|"
    echo "| processor | $cpu, $cores cores |"
    echo "| memory | $memory |"
    echo "| system | $system, kernel $(uname -r) |"
    echo "| compiler | $compiler, Release (-O3) |"
    echo "| peers | $peers |"
    echo "| Google Benchmark | ${gbench:-?} |"
    echo "| load average before the run | $load_before |"
    for program in "${programs[@]}"; do
      [ -f "$out/$program.md" ] && cat "$out/$program.md"
    done
    [ -f "$fuzz_md" ] && cat "$fuzz_md"
    echo
    echo "<!-- figures:end -->"
  } >"$figures"
  if grep -q '^<!-- figures:begin -->$' "$readme" && grep -q '^<!-- figures:end -->$' "$readme"; then
    awk -v figures="$figures" '
      /^<!-- figures:begin -->$/ { while ((getline line < figures) > 0) print line; skip = 1; next }
      /^<!-- figures:end -->$/ { skip = 0; next }
      !skip' "$readme" >"$readme.new" && mv "$readme.new" "$readme"
  else
    cat "$figures" >>"$readme"
  fi
  rm -f "$figures"
  echo "=== figures written into bench/README.md"
fi
exit $failed
