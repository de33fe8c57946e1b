#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and only those that are missing.
#   scripts/install-deps.sh          everything: native, sanitizers, fuzzing, benchmarks, Windows build, Wine,
#                                    clang-format and the browser tests (Chromium)
#   scripts/install-deps.sh native   only what the native build of the library and the tool needs
#   scripts/install-deps.sh package  only what the release package needs (scripts/package.sh)
set -euo pipefail

# libboost-dev: Boost.Beast and Asio (header-only) for velmora serve.
native=(cmake make g++ pkg-config libgtest-dev libgmock-dev googletest libboost-dev)
# llvm and lld: llvm-dlltool makes Velmora.lib, lld-link links the MSVC-style client test;
# clang-format: the layout check (scripts/check-format.sh); chromium, chromium-driver and
# python3-selenium: the browser tests of velmora serve's page, fonts-wqy-zenhei for its
# Chinese texts in their screenshots.
full=("${native[@]}" libbenchmark-dev libssl-dev libpugixml-dev libtinyxml2-dev clang libclang-rt-14-dev
      clang-format llvm lld valgrind g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev wine wine32:i386 locales
      chromium chromium-driver python3-selenium fonts-wqy-zenhei)

# The release package: the Windows cross build (whose packages hold the licence files the
# package carries), llvm-dlltool for Velmora.lib and lld for Velmora.pdb.
package=(cmake make g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev llvm lld)

case "${1:-full}" in
  native) wanted=("${native[@]}") ;;
  package) wanted=("${package[@]}") ;;
  full) wanted=("${full[@]}") ;;
  *) echo "usage: $0 [native|package|full]" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
for pkg in "${missing[@]}"; do
  if [[ $pkg == *:i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
done
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
