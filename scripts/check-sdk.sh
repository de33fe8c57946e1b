#!/usr/bin/env bash
# What a client developer receives, checked as they would use it:
#   1. the public header with every compiler and standard (scripts/check-header.sh);
#   2. the installed native and mingw-i686 trees with the example client built against them
#      (scripts/check-install.sh);
#   3. the release package as a vendor makes it and a client developer unpacks it
#      (scripts/check-kit.sh).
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

echo "=== SDK: release package from a clean clone"
bash scripts/check-kit.sh || failed+=("package")

if [ ${#failed[@]} -ne 0 ]; then
  echo "SDK check failed: ${failed[*]}"
  exit 1
fi
echo "SDK check: header, installed trees and package passed"
