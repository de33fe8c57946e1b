#!/usr/bin/env bash
# Builds the native library and the velmora tool, then shows the bundled sample document
# and this machine's fingerprint.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh native
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc 2>/dev/null || echo 2)" --target velmora_tool >/dev/null
tool=build/native/bin/velmora
echo "\$ velmora show examples/sample.xml"
"$tool" show examples/sample.xml
echo
echo "\$ velmora show examples/sample.xml --tag MDZQ"
"$tool" show examples/sample.xml --tag MDZQ
echo
echo "\$ velmora fingerprint"
"$tool" fingerprint
