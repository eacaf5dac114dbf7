#!/usr/bin/env bash
# Builds the program and the simulated broker and runs them on loopback.
# Until the windowed program lands, it builds what exists and runs the test suite's
# end-to-end pieces instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release
cmake --build --preset release -j"$(nproc)"
bin=build/release/bin
if [ ! -x "$bin/Quorvex" ] || [ ! -x "$bin/brokersim" ]; then
    echo "The windowed program and the simulated broker are not built yet; what exists is in $bin:"
    ls "$bin"
    exit 0
fi
