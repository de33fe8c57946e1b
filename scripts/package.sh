#!/usr/bin/env bash
# Makes the release package build/package/release/Velmora-<version>-win32.zip: a Release
# build for 32-bit Windows (with debug symbols, which the package keeps beside the stripped
# DLL) of the library, its import libraries and the tool, then the package (cmake/package.cmake).
#   scripts/package.sh          (VELMORA_JOBS=N caps the build jobs, at most 6 in any case)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh full
jobs=${VELMORA_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -gt 6 ] && jobs=6
build=build/package
# -g changes no code that GCC generates; the symbols go into the .debug files.
cmake -S . -B "$build" --toolchain cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS=-g -DCMAKE_CXX_FLAGS=-g -DVELMORA_TESTS=OFF >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" --target velmora velmora_tool velmora_msvc_import_lib \
  >"$build.build.log" 2>&1 || { tail -n 60 "$build.build.log"; exit 1; }
cmake --build "$build" --target velmora_package
