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

# A first address file (UTF-16 with a byte-order mark, as the program writes it): the local
# broker and the demo trader.
if [ ! -f "$data/Quorvex/AddressData.xml" ]; then
    printf '<?xml version="1.0"?>\n<VQXML>\n\t<Option1>\n\t\t<Subitem1>\n\t\t\t<Index>0</Index>\n\t\t\t<Value>127.0.0.1</Value>\n\t\t</Subitem1>\n\t</Option1>\n\t<Option2>\n\t\t<SubItem2>\n\t\t\t<Index>1</Index>\n\t\t\t<Value>TRADER</Value>\n\t\t</SubItem2>\n\t</Option2>\n</VQXML>\n' |
        { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$data/Quorvex/AddressData.xml"
fi

# brokersim writes its public key into the demo's data folder at every start.
rm -f "$data/Quorvex/Kelvara.pem"
"$bin/brokersim" --address 127.0.0.1 --scenario "$bin/brokersim-demo.ini" --key-folder "$data/Quorvex" \
    >"$demo/brokersim.log" 2>&1 &
broker=$!
trap 'kill "$broker" 2>/dev/null || true; wait "$broker" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    [ -s "$data/Quorvex/Kelvara.pem" ] && break
    if ! kill -0 "$broker" 2>/dev/null; then
        echo "brokersim did not start:" >&2
        cat "$demo/brokersim.log" >&2
        exit 1
    fi
    sleep 0.1
done
echo "brokersim listens on 127.0.0.1 (log: $demo/brokersim.log). Log in as TRADER with demo1234."

export XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$demo/config"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: running the program under Xvfb (xvfb-run -a); nothing will be visible."
    xvfb-run -a "$bin/Quorvex"
else
    "$bin/Quorvex"
fi
