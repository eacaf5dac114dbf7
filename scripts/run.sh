#!/usr/bin/env bash
# Builds the program and the simulated broker and runs the demo on loopback: brokersim on
# 127.0.0.1 and the program with a private data folder of the demo's own (build/demo), so the
# demo's broker key and settings never mix with a real installation's. Without a display the
# program runs under Xvfb. brokersim stops when the program exits.
#
# Demo users (brokersim's default scenario): TRADER / demo1234 and ADMIN / admin1234.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release
cmake --build --preset release -j"$(nproc)" --target Quorvex brokersim

bin="$PWD/build/release/bin"
demo="$PWD/build/demo"
data="$demo/data"
mkdir -p "$data/Quorvex" "$demo/config"

# shellcheck source=scripts/demo-lib.sh
source scripts/demo-lib.sh
# A first address file: the local broker and the demo trader.
[ -f "$data/Quorvex/AddressData.xml" ] || demo_write_address_file "$data/Quorvex" 127.0.0.1 TRADER

# brokersim writes its public key into the demo's data folder at every start.
demo_start_broker "$bin" 127.0.0.1 "$data/Quorvex" "$demo/brokersim.log" || {
    echo "brokersim did not start:" >&2
    cat "$demo/brokersim.log" >&2
    exit 1
}
broker=$DEMO_BROKER_PID
trap 'kill "$broker" 2>/dev/null || true; wait "$broker" 2>/dev/null || true' EXIT
echo "brokersim listens on 127.0.0.1 (log: $demo/brokersim.log). Log in as TRADER with demo1234."

export XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$demo/config"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: running the program under Xvfb (xvfb-run -a); nothing will be visible."
    xvfb-run -a "$bin/Quorvex"
else
    "$bin/Quorvex"
fi
