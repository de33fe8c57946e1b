#!/usr/bin/env bash
# What a client developer receives, checked as they would use it:
#   1. the public header with every compiler and standard (scripts/check-header.sh);
#   2. the installed native and mingw-i686 trees with the example client built against them
#      (scripts/check-install.sh);
#   3. the release package (scripts/package.sh): its entries, and the example clients of the
#      mingw-i686 build and the package's own velmora.exe running under Wine beside the
#      package's stripped DLL.
# Exits non-zero when anything fails.
#   scripts/check-sdk.sh
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
failed=()

echo "=== SDK: public header, compilers and standards"
bash scripts/check-header.sh || failed+=("header")

echo "=== SDK: installed trees and the consumer project"
bash scripts/check-install.sh || failed+=("install")

echo "=== SDK: release package"
if ! bash scripts/package.sh >build/package.log 2>&1; then
  tail -n 40 build/package.log; failed+=("package")
else
  zip=$(ls -t build/package/release/Velmora-*-win32.zip | head -n 1)
  name=$(basename "$zip" .zip)
  grep -E '^-- .* bytes' build/package.log | sed 's/^-- */  /'
  entries=$(cmake -E tar tf "$zip")
  for entry in bin/Velmora.dll bin/Velmora.dll.debug bin/velmora.exe lib/Velmora.lib \
      lib/libVelmora.dll.a lib/Velmora.def include/velmora/velmora.h README.txt \
      lib/cmake/Velmora/VelmoraConfig.cmake lib/pkgconfig/velmora.pc examples/client/client.c \
      licenses/gcc-runtime/GPL-3.txt licenses/gcc-runtime/GCC-RUNTIME-LIBRARY-EXCEPTION-3.1.txt \
      licenses/mingw-w64/copyright.txt; do
    grep -qx "$name/$entry" <<<"$entries" || { echo "  package lacks $entry"; failed+=("package: $entry"); }
  done
  if i686-w64-mingw32-objdump -h "build/package/release/$name/bin/Velmora.dll" | grep -q '\.debug_'; then
    echo "  the packaged Velmora.dll still holds debug sections"; failed+=("package: not stripped")
  fi

  # The stripped DLL at work: unpacked, with the example clients beside it.
  unpacked=$root/build/package/unpacked
  rm -rf "$unpacked" && mkdir -p "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "$root/$zip")
  bin=$unpacked/$name/bin
  sample="Z:$(echo "$root/examples/sample.xml" | tr / '\\')"
  export VELMORA_WINEPREFIX=${VELMORA_WINEPREFIX:-$root/build/wineprefix}
  for client in velmora_client velmora_client_dynamic; do
    if [ ! -f "build/mingw-i686/bin/$client.exe" ]; then
      echo "  build/mingw-i686/bin/$client.exe missing (build the mingw-i686 preset)"; failed+=("package: $client"); continue
    fi
    cp "build/mingw-i686/bin/$client.exe" "$bin/"
    if ! (cd "$bin" && bash "$root/cmake/wine-run.sh" "./$client.exe" "$sample" MDZQ) >"$unpacked/$client.out" 2>&1 ||
       ! grep -qF "trade-sz.mdzq.example.com:7709 weight 8" "$unpacked/$client.out"; then
      cat "$unpacked/$client.out"; failed+=("package: $client with the stripped DLL")
    fi
    rm -f "$bin/$client.exe"
  done
  if ! (cd "$bin" && bash "$root/cmake/wine-run.sh" ./velmora.exe show "$sample" --tag MDZQ) >"$unpacked/tool.out" 2>&1; then
    cat "$unpacked/tool.out"; failed+=("package: velmora.exe")
  fi
  [ ${#failed[@]} -eq 0 ] && echo "  $zip checked"
fi

if [ ${#failed[@]} -ne 0 ]; then
  echo "SDK check failed: ${failed[*]}"
  exit 1
fi
echo "SDK check: header, installed trees and package passed"
