#!/usr/bin/env bash
# Makes the release package of the Windows build in build/package/release/:
#   Velmora-<version>-win32.zip                  all three build settings are the site's own
#   Velmora-<version>-win32-public-defaults.zip  one or more is still its public default
# A Release build for 32-bit Windows (with debug symbols, which go into the package's symbols/
# folder) of the library, its import libraries and the tool, then the package
# (cmake/package-win32.cmake). It works from a fresh clone and installs only what it needs.
#
#   scripts/package.sh [--document-password PW] [--cipher-default-password PW]
#                      [--watermark-key KEY] [--build-number N]
#
# Each option may come from the environment instead, which keeps it off the process list:
#   VELMORA_DOCUMENT_PASSWORD        password of the ".xmb" documents
#   VELMORA_CIPHER_DEFAULT_PASSWORD  password of a cipher object given none
#   VELMORA_WATERMARK_KEY            key of the watermark, exactly 20 characters
#   VELMORA_BUILD_NUMBER             the fourth number of FILEVERSION, 1 to 65535; by default the
#                                    number of commits of HEAD, so every release build from a
#                                    later commit gets a higher one
#   VELMORA_JOBS                     caps the build jobs (at most 6 in any case)
# What changing a setting does to documents in the field: docs/client-guide.md, "Build settings".
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '/^#   scripts\/package.sh/,/^#  *\[--watermark-key/p' "$0" | sed 's/^#//' >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case $1 in
    --document-password) [ $# -ge 2 ] || usage; VELMORA_DOCUMENT_PASSWORD=$2; shift 2 ;;
    --cipher-default-password) [ $# -ge 2 ] || usage; VELMORA_CIPHER_DEFAULT_PASSWORD=$2; shift 2 ;;
    --watermark-key) [ $# -ge 2 ] || usage; VELMORA_WATERMARK_KEY=$2; shift 2 ;;
    --build-number) [ $# -ge 2 ] || usage; VELMORA_BUILD_NUMBER=$2; shift 2 ;;
    -h|--help) usage ;;
    *) echo "package.sh: unknown argument $1" >&2; usage ;;
  esac
done

if [ -z "${VELMORA_BUILD_NUMBER:-}" ]; then
  if ! VELMORA_BUILD_NUMBER=$(git rev-list --count HEAD 2>/dev/null); then
    echo "package.sh: not a git checkout: give --build-number N (or VELMORA_BUILD_NUMBER)" >&2
    exit 2
  fi
  if [ "$(git rev-parse --is-shallow-repository 2>/dev/null)" = true ]; then
    echo "package.sh: warning: a shallow clone counts only its own commits; build number $VELMORA_BUILD_NUMBER" >&2
  fi
fi
if ! [[ $VELMORA_BUILD_NUMBER =~ ^[0-9]+$ ]] || [ "$VELMORA_BUILD_NUMBER" -lt 1 ] || [ "$VELMORA_BUILD_NUMBER" -gt 65535 ]; then
  echo "package.sh: the build number must be 1 to 65535, not \"$VELMORA_BUILD_NUMBER\"" >&2
  exit 2
fi

bash scripts/install-deps.sh package
jobs=${VELMORA_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -gt 6 ] && jobs=6
build=build/package
mkdir -p "$build"
# The settings reach CMake through an initial cache file that only this user can read, not on
# its command line. The previous cache goes, so a setting not given is its default again.
rm -f "$build/CMakeCache.txt"
settings=$build/settings.cmake
(umask 077 && : >"$settings")
trap 'rm -f "$settings"' EXIT
for name in VELMORA_DOCUMENT_PASSWORD VELMORA_CIPHER_DEFAULT_PASSWORD VELMORA_WATERMARK_KEY; do
  [ -n "${!name:-}" ] || continue
  value=${!name}
  if [[ $value == *']==]'* ]]; then
    echo "package.sh: $name holds \"]==]\", which cannot be passed to CMake" >&2; exit 2
  fi
  printf 'set(%s [==[%s]==] CACHE STRING "" FORCE)\n' "$name" "$value" >>"$settings"
done

# -g changes no code that GCC generates; the symbols go into the .debug files.
cmake -S . -B "$build" -C "$settings" --toolchain cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS=-g -DCMAKE_CXX_FLAGS=-g -DVELMORA_TESTS=OFF \
  -DVELMORA_BUILD_NUMBER="$VELMORA_BUILD_NUMBER" >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" --target velmora velmora_tool velmora_msvc_import_lib \
  >"$build.build.log" 2>&1 || { tail -n 60 "$build.build.log"; exit 1; }
cmake --build "$build" --target velmora_package
