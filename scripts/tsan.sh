#!/usr/bin/env bash
# Builds the tsan preset (ThreadSanitizer) and runs every test under it. Reports that lie in Qt,
# glib or the dynamic loader (not built for the checker) are left out by tests/tsan.supp; anything
# else stops its test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset tsan
cmake --build --preset tsan -j3
ctest --preset tsan -j3 "$@"
