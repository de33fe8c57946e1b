#!/usr/bin/env bash
# The installed library as a client project meets it: installs the native and the mingw-i686
# build into a fresh folder, checks the files there, configures the example client
# (examples/client) on its own against that tree with find_package(Velmora), builds it and
# runs it on the sample document (under Wine for Windows); natively also builds it through
# pkg-config alone. Builds the two presets first when they are not up to date.
#   scripts/check-install.sh [native] [mingw-i686]     (both when none is named)
# VELMORA_JOBS=N caps the build jobs (at most 6 in any case).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${VELMORA_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -gt 6 ] && jobs=6
presets=("$@")
[ ${#presets[@]} -eq 0 ] && presets=(native mingw-i686)
failed=()

fail() {
  echo "  FAILED: $1"
  failed+=("$2: $1")
}

# Each expected file of the installed tree, relative to its prefix.
expect_files() {
  local prefix=$1 preset=$2; shift 2
  local f
  for f in "$@"; do
    [ -f "$prefix/$f" ] || fail "installed tree lacks $f" "$preset"
  done
}

# Runs the client on the sample and checks a few of its lines.
check_client_output() {
  local preset=$1 log=$2
  local text
  for text in "Site: 4 hosts" "trade-sz.mdzq.example.com:7709 weight 8" "branches: 4 0001 0002 0101 0201" "fingerprint ("; do
    grep -qF "$text" "$log" || { fail "client output lacks \"$text\"" "$preset"; cat "$log"; return; }
  done
}

for preset in "${presets[@]}"; do
  build=build/$preset
  prefix=$root/build/$preset-install
  consumer=$root/build/consumer-$preset
  echo "=== $preset: install and consume"
  if ! { cmake --preset "$preset" && cmake --build --preset "$preset" -j "$jobs"; } >"build/$preset.install-build.log" 2>&1; then
    tail -n 40 "build/$preset.install-build.log"; fail "build" "$preset"; continue
  fi
  rm -rf "$prefix" "$consumer" "$consumer-pc"
  if ! cmake --install "$build" --prefix "$prefix" >"build/$preset.install.log" 2>&1; then
    cat "build/$preset.install.log"; fail "cmake --install" "$preset"; continue
  fi
  common=(include/velmora/velmora.h lib/cmake/Velmora/VelmoraConfig.cmake
          lib/cmake/Velmora/VelmoraConfigVersion.cmake lib/cmake/Velmora/VelmoraTargets.cmake
          lib/pkgconfig/velmora.pc)
  case $preset in
    mingw-i686)
      expect_files "$prefix" "$preset" "${common[@]}" bin/Velmora.dll bin/velmora.exe \
        lib/libVelmora.dll.a lib/Velmora.lib lib/Velmora.def
      configure=(--toolchain "$root/cmake/mingw-i686.cmake"
                 # The toolchain keeps package searches inside the mingw-w64 root, so the
                 # package's folder is named directly.
                 -DVelmora_DIR="$prefix/lib/cmake/Velmora")
      ;;
    *)
      expect_files "$prefix" "$preset" "${common[@]}" lib/libvelmora.so lib/libvelmora.so.1 bin/velmora
      configure=(-DCMAKE_PREFIX_PATH="$prefix")
      # What a distribution packager expects: a versioned SONAME and an absolute prefix.
      soname=$(readelf -d "$prefix/lib/libvelmora.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
      [ "$soname" = libvelmora.so.1 ] || fail "the SONAME is \"$soname\", not libvelmora.so.1" "$preset"
      grep -qx "prefix=$prefix" "$prefix/lib/pkgconfig/velmora.pc" ||
        fail "velmora.pc does not have the prefix $prefix" "$preset"
      ;;
  esac
  if ! { cmake -S examples/client -B "$consumer" -DCMAKE_BUILD_TYPE=Release "${configure[@]}" &&
         cmake --build "$consumer" -j "$jobs"; } >"build/$preset.consumer.log" 2>&1; then
    cat "build/$preset.consumer.log"; fail "consumer project does not configure or build" "$preset"; continue
  fi

  case $preset in
    mingw-i686)
      export VELMORA_WINEPREFIX=${VELMORA_WINEPREFIX:-$root/build/wineprefix}
      sample="Z:$(echo "$root/examples/sample.xml" | tr / '\\')"
      for client in velmora_client velmora_client_dynamic; do
        if ! (cd "$consumer" && bash "$root/cmake/wine-run.sh" "./$client.exe" "$sample" MDZQ) \
            >"$consumer/$client.out" 2>&1; then
          cat "$consumer/$client.out"; fail "$client.exe did not run" "$preset"; continue
        fi
        check_client_output "$preset" "$consumer/$client.out"
      done
      ;;
    *)
      if ! "$consumer/velmora_client" examples/sample.xml MDZQ >"$consumer/client.out" 2>&1; then
        cat "$consumer/client.out"; fail "velmora_client did not run" "$preset"
      else
        check_client_output "$preset" "$consumer/client.out"
      fi
      # The same client built with nothing but pkg-config's flags.
      mkdir -p "$consumer-pc"
      if ! flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs velmora); then
        fail "pkg-config does not know velmora" "$preset"
      elif ! cc -std=c89 -Wall -Wextra -Werror examples/client/client.c examples/client/bind_linked.c \
          $flags -o "$consumer-pc/velmora_client" 2>"$consumer-pc/build.log"; then
        cat "$consumer-pc/build.log"; fail "client does not build with pkg-config's flags" "$preset"
      elif ! LD_LIBRARY_PATH="$prefix/lib" "$consumer-pc/velmora_client" examples/sample.xml MDZQ \
          >"$consumer-pc/client.out" 2>&1; then
        cat "$consumer-pc/client.out"; fail "pkg-config client did not run" "$preset"
      else
        check_client_output "$preset" "$consumer-pc/client.out"
      fi
      ;;
  esac
  echo "  installed tree and consumer checked"
done

# A distribution packager's install of the library: prefix /usr, its own library folder,
# DESTDIR staging, the library's components only.
if [[ " ${presets[*]} " == *" native "* ]]; then
  echo "=== native: a packager's install (prefix /usr, CMAKE_INSTALL_LIBDIR=lib64, DESTDIR)"
  packager=$root/build/packager
  stage=$packager/stage
  rm -rf "$stage"
  if ! { cmake -S . -B "$packager" -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF \
           -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR=lib64 &&
         cmake --build "$packager" -j "$jobs" --target velmora &&
         DESTDIR=$stage cmake --install "$packager" --component Runtime &&
         DESTDIR=$stage cmake --install "$packager" --component Development; } >"build/packager.log" 2>&1; then
    tail -n 30 build/packager.log; fail "packager's install" native
  else
    expect_files "$stage" native usr/lib64/libvelmora.so.1 usr/lib64/libvelmora.so \
      usr/lib64/cmake/Velmora/VelmoraConfig.cmake usr/include/velmora/velmora.h \
      usr/include/velmora/version.h usr/lib64/pkgconfig/velmora.pc
    pc=$stage/usr/lib64/pkgconfig/velmora.pc
    { grep -qx 'prefix=/usr' "$pc" && grep -qx 'libdir=${prefix}/lib64' "$pc"; } ||
      { cat "$pc"; fail "velmora.pc does not say prefix /usr and libdir lib64" native; }
    echo "  staged tree checked"
  fi
fi

if [ ${#failed[@]} -ne 0 ]; then
  echo "install check failed: ${failed[*]}"
  exit 1
fi
echo "install check: every build passed"
