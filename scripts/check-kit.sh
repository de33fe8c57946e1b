#!/usr/bin/env bash
# The release package as a vendor makes it and a client developer meets it. From a clean clone
# of the working tree (its commits and its uncommitted changes, no build/), first thing:
#   1. scripts/package.sh with three site settings from the environment: the zip's name and
#      README.txt say the site's own settings are inside, and README.txt holds none of them;
#   2. scripts/package.sh with the public defaults, as CI has them: the name and README.txt say so.
# Then, on the second package, unpacked:
#   - its entries: libraries, headers, symbols in symbols/ (none left in bin/ or in the DLL),
#     LICENSE.txt and the notices of licenses/;
#   - the version macros of its headers against the version resources of its Velmora.dll and
#     velmora.exe, and their build number against the clone's (a probe built from the kit);
#   - the PE headers' OS version against the newest import (scripts/check-pe-version.sh);
#   - an exported function's address mapped to its source line through symbols/, as README.txt
#     says;
#   - the example client built from the kit alone, with the README's mingw-w64 line and with
#     CMake's find_package, run under Wine beside the kit's DLL on the kit's sample; and the
#     kit's velmora.exe.
#   scripts/check-kit.sh
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$root/build/kit-check
failed=()
fail() {
  echo "  FAILED: $1"
  failed+=("$1")
}

rm -rf "$work" && mkdir -p "$work"
clone=$work/clone
git clone --quiet --no-local "$root" "$clone" || { echo "git clone failed"; exit 1; }
# The working tree's changes on top: tracked files as they are now, and new files git would add.
git diff HEAD --binary | (cd "$clone" && git apply --binary --allow-empty) ||
  { echo "the working tree's changes do not apply to the clone"; exit 1; }
git ls-files --others --exclude-standard -z | xargs -0 -r cp --parents -t "$clone"
[ ! -e "$clone/build" ] || { echo "the clone has a build/ folder"; exit 1; }
builds=$(git rev-list --count HEAD)
version=$(sed -n 's/^project(Velmora VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)

echo "  package.sh with the site's own settings (environment)"
site_password='site-Password "7" \back'
if ! (cd "$clone" && VELMORA_DOCUMENT_PASSWORD=$site_password VELMORA_CIPHER_DEFAULT_PASSWORD=site-cipher \
      VELMORA_WATERMARK_KEY=site-watermark-key-0 bash scripts/package.sh) >"$work/package-site.log" 2>&1; then
  tail -n 40 "$work/package-site.log"; fail "package.sh with site settings"
else
  release=$clone/build/package/release
  zips=$(cd "$release" && ls Velmora-*.zip)
  [ "$zips" = "Velmora-$version-win32.zip" ] || fail "site package named \"$zips\", not Velmora-$version-win32.zip"
  readme=$release/Velmora-$version-win32/README.txt
  [ "$(grep -c "this site's own" "$readme")" -eq 3 ] || fail "the site package's README.txt does not name three own settings"
  for secret in "$site_password" site-cipher site-watermark-key-0; do
    ! grep -qF "$secret" "$readme" || fail "README.txt holds a secret"
  done
  [ ! -e "$clone/build/package/settings.cmake" ] || fail "package.sh left its settings file"
  # The DLL holds the site's password as given (quote and backslash included), not the default.
  default_password=$(sed -n 's/^set(VELMORA_DEFAULT_DOCUMENT_PASSWORD "\(.*\)")$/\1/p' CMakeLists.txt)
  dll=$release/Velmora-$version-win32/bin/Velmora.dll
  grep -qaF "$site_password" "$dll" || fail "the site package's DLL lacks the site's document password"
  [ -n "$default_password" ] && ! grep -qaF "$default_password" "$dll" ||
    fail "the site package's DLL holds the default document password"
fi

echo "  package.sh with the public defaults"
if ! (cd "$clone" && bash scripts/package.sh) >"$work/package.log" 2>&1; then
  tail -n 40 "$work/package.log"; fail "package.sh"
  echo "kit check failed: ${failed[*]}"; exit 1
fi
grep -E '^-- .* bytes|public defaults' "$work/package.log" | sed 's/^-- */  /'
release=$clone/build/package/release
zip=$(ls "$release"/Velmora-*.zip)
name=$(basename "$zip" .zip)
[ "$name" = "Velmora-$version-win32-public-defaults" ] || fail "default package named $name"
unpacked=$work/unpacked
mkdir -p "$unpacked" && (cd "$unpacked" && cmake -E tar xf "$zip")
kit=$unpacked/$name
[ "$(grep -c 'THE PUBLIC DEFAULT' "$kit/README.txt")" -eq 3 ] || fail "README.txt does not name the three public defaults"
! grep -qP '[^\r]$' "$kit/README.txt" || fail "README.txt has a line without a Windows line end"

# Entries.
entries=$(cmake -E tar tf "$zip" | sed "s|^$name/||")
for entry in bin/Velmora.dll bin/velmora.exe symbols/Velmora.dll.debug symbols/Velmora.pdb \
    lib/Velmora.lib lib/libVelmora.dll.a lib/Velmora.def include/velmora/velmora.h \
    include/velmora/version.h README.txt LICENSE.txt lib/cmake/Velmora/VelmoraConfig.cmake \
    lib/pkgconfig/velmora.pc examples/client/client.c examples/sample.xml docs/client-guide.md \
    licenses/README.txt licenses/gcc-runtime.txt licenses/GPL-3.txt licenses/mingw-w64-runtime.txt \
    licenses/winpthreads.txt; do
  grep -qx "$entry" <<<"$entries" || fail "package lacks $entry"
done
grep -E '^bin/.*\.debug$' <<<"$entries" && fail "symbols in bin/"
if i686-w64-mingw32-objdump -h "$kit/bin/Velmora.dll" | grep -q '\.debug_'; then
  fail "the packaged Velmora.dll still holds debug sections"
fi
grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$kit/licenses/gcc-runtime.txt" || fail "gcc-runtime.txt lacks the exception"
grep -q 'Zope Public License' "$kit/licenses/mingw-w64-runtime.txt" || fail "mingw-w64-runtime.txt lacks the ZPL"
grep -q 'Permission is hereby granted' "$kit/licenses/winpthreads.txt" || fail "winpthreads.txt lacks its licence"
grep -q '^MIT License' "$kit/LICENSE.txt" || fail "LICENSE.txt is not Velmora's MIT licence"

# PE headers against the imports.
bash scripts/check-pe-version.sh "$kit/bin/Velmora.dll" "$kit/bin/velmora.exe" | sed 's/^/  /'
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "PE header and imports disagree"

# An export's address to its source line through the symbols.
base=$(i686-w64-mingw32-objdump -p "$kit/bin/Velmora.dll" | awk '$1 == "ImageBase" {print $2}')
grep -qi "image base is 0x$base" "$kit/README.txt" || fail "README.txt does not give the image base 0x$base"
rva=$(i686-w64-mingw32-objdump -p "$kit/bin/Velmora.dll" | sed -n 's/.* \([0-9a-f]*\) Export RVA$/\1/p' | head -n 1)
line=$(i686-w64-mingw32-addr2line -f -C -e "$kit/symbols/Velmora.dll.debug" \
       "$(printf '0x%x' $((0x$base + 0x$rva)))" | tr '\n' ' ')
echo "  Velmora.dll+0x$rva: $line"
[[ $line == GetWtDefInfoFromXML*module/exports.cpp:* ]] || fail "Velmora.dll+0x$rva does not map to exports.cpp"

# The PDB is the one the stripped DLL names (signature and age of its debug directory) and
# names the library's functions.
pdbutil=$(command -v llvm-pdbutil llvm-pdbutil-14 | head -n 1)
if [ -n "$pdbutil" ] && [ -f "$kit/symbols/Velmora.pdb" ]; then
  dll_sig=$(i686-w64-mingw32-objdump -p "$kit/bin/Velmora.dll" | sed -n 's/.*format RSDS signature \([0-9a-f]*\) age \([0-9]*\).*/\1 \2/p')
  summary=$("$pdbutil" dump -summary "$kit/symbols/Velmora.pdb")
  guid=$(sed -n 's/.*GUID: {\(.*\)}.*/\1/p' <<<"$summary" | tr -d - | tr 'A-F' 'a-f')
  age=$(awk '$1 == "Age:" {print $2}' <<<"$summary")
  # The debug directory gives the GUID's first three fields in their little-endian bytes.
  swapped=$(sed -E 's/^(..)(..)(..)(..)(..)(..)(..)(..)/\4\3\2\1\6\5\8\7/' <<<"$guid")
  [ "$dll_sig" = "$guid $age" ] || [ "$dll_sig" = "$swapped $age" ] ||
    fail "Velmora.pdb ($guid age $age) is not the PDB of Velmora.dll ($dll_sig)"
  publics=$("$pdbutil" dump -publics "$kit/symbols/Velmora.pdb")
  grep -q 'ExchangeHostTable' <<<"$publics" ||
    fail "Velmora.pdb names no ExchangeHostTable"
  echo "  symbols/Velmora.pdb matches Velmora.dll ($dll_sig)"
else
  fail "no llvm-pdbutil or no symbols/Velmora.pdb"
fi

# The example client and the version probe, built from the kit alone.
export VELMORA_WINEPREFIX=${VELMORA_WINEPREFIX:-$root/build/wineprefix}
wine_run() { (cd "$kit/bin" && bash "$root/cmake/wine-run.sh" "$@"); }
sample="Z:$(echo "$kit/examples/sample.xml" | tr / '\\')"
check_client() {
  local exe=$1 out=$work/$(basename "$1").out text
  if ! wine_run "$exe" "$sample" MDZQ >"$out" 2>&1; then
    cat "$out"; fail "$(basename "$exe") did not run"; return
  fi
  for text in "Site: 4 hosts" "trade-sz.mdzq.example.com:7709 weight 8" "branches: 4 0001 0002 0101 0201"; do
    grep -qF "$text" "$out" || { cat "$out"; fail "$(basename "$exe") output lacks \"$text\""; return; }
  done
}
cc=i686-w64-mingw32-gcc-posix
(cd "$kit" && $cc -std=c89 -Wall -Wextra -Werror -Iinclude examples/client/client.c examples/client/bind_linked.c \
   -Llib -lVelmora -o bin/client_linked.exe) 2>"$work/cc.log" || { cat "$work/cc.log"; fail "the README's mingw-w64 line"; }
(cd "$kit" && $cc -std=c89 -Wall -Wextra -Werror -Iinclude examples/client/client.c examples/client/bind_loadlibrary.c \
   -o bin/client_dynamic.exe) 2>>"$work/cc.log" || { cat "$work/cc.log"; fail "the LoadLibrary client"; }
(cd "$kit" && $cc -std=c89 -Wall -Wextra -Werror -Iinclude "$root/tests/module/kit/version_probe.c" -lversion \
   -o bin/version_probe.exe) 2>>"$work/cc.log" || { cat "$work/cc.log"; fail "the version probe"; }
if { cmake -S "$kit/examples/client" -B "$work/consumer" --toolchain "$root/cmake/mingw-i686.cmake" \
       -DCMAKE_BUILD_TYPE=Release -DVelmora_DIR="$kit/lib/cmake/Velmora" &&
     cmake --build "$work/consumer"; } >"$work/consumer.log" 2>&1; then
  cp "$work/consumer/velmora_client.exe" "$kit/bin/client_cmake.exe"
else
  tail -n 30 "$work/consumer.log"; fail "the example client through find_package"
fi
for exe in client_linked.exe client_dynamic.exe client_cmake.exe; do
  [ -f "$kit/bin/$exe" ] && check_client "./$exe"
done
if [ -f "$kit/bin/version_probe.exe" ]; then
  if wine_run ./version_probe.exe Velmora.dll velmora.exe 2>&1 | tr -d '\r' >"$work/version.out" &&
     [ "${PIPESTATUS[0]}" -eq 0 ]; then
    sed 's/^/  /' "$work/version.out"
    [ "$(grep -c " $version build $builds\$" "$work/version.out")" -eq 2 ] ||
      fail "the build number is not $builds, the clone's number of commits"
  else
    cat "$work/version.out"; fail "version resources and version.h disagree"
  fi
fi
wine_run ./velmora.exe show "$sample" --tag MDZQ >"$work/tool.out" 2>&1 || { cat "$work/tool.out"; fail "velmora.exe"; }

if [ ${#failed[@]} -ne 0 ]; then
  echo "kit check failed: ${failed[*]}"
  exit 1
fi
echo "  $name.zip checked"
