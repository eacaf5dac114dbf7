#!/usr/bin/env bash
# The soak benchmark: the real program against brokersim at a high market rate for a given time,
# logged in as TRADER, with the market-data, account and chart windows open (or an empty
# desktop), sampled from outside through /proc. Each sample prints, for the program and for
# brokersim, the resident size, the threads and the processor time used since the previous
# sample (percent of one core; for the program also its GUI thread alone); the end prints the
# growth of both over the last half of the run and the mean load of the whole run.
#
#   bench/soak/soak.sh [--minutes N] [--rate N] [--desktop full|empty] [--sample-seconds N]
#                      [--build-dir DIR] [--out FILE]
#
# Defaults: 60 minutes, 3000 market steps a second, the full desktop, a sample a minute, the
# release build (built first when --build-dir is not given; JOBS sets its parallel jobs). The
# full desktop: market price (a product group in its list), price depth, long price depth, ticker,
# trade statistics, account information and the intraday, tick and professional charts, all given
# the group's first product by a click on its row. A picture of it is kept beside --out.
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD"

minutes=60
rate=3000
desktop=full
sample_seconds=60
build_dir=""
out=""
while [ $# -gt 0 ]; do
    case "$1" in
    --minutes) minutes="$2"; shift 2 ;;
    --rate) rate="$2"; shift 2 ;;
    --desktop) desktop="$2"; shift 2 ;;
    --sample-seconds) sample_seconds="$2"; shift 2 ;;
    --build-dir) build_dir="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    -h | --help) sed -n '2,16p' "$0"; exit 0 ;;
    *) echo "soak: unknown argument $1" >&2; exit 2 ;;
    esac
done
case "$desktop" in full | empty) ;; *) echo "soak: --desktop is full or empty" >&2; exit 2 ;; esac

if [ -z "$build_dir" ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release -j"${JOBS:-4}" --target Quorvex brokersim quorvex_language_modules
    build_dir="$root/build/release"
fi
QX_BIN="$(cd "$build_dir" && pwd)/bin"
QX_DOCS="$(mktemp -d "${TMPDIR:-/tmp}/quorvex-soak-XXXXXX")"
QX_SCREEN=1920x1080x24
export QX_BIN QX_DOCS QX_SCREEN
[ -n "$out" ] && exec > >(tee "$out")

# shellcheck source=scripts/shots/lib.sh
source scripts/shots/lib.sh
trap 'qx_cleanup; rm -rf "$QX_DOCS"' EXIT

# A window of the menus, given nothing yet: the broadcast below gives them their product.
soak_menu_window() {
    qx_menu "$@"
    qx_settle 1
}

# The full desktop. The market price window opens first, at the top left of the desktop, and gets
# the first group of its tree dragged from its tree into its list; the others open around it; a click on
# a double click on the list's first row broadcasts that product to every window that takes one.
soak_open_windows() {
    local main
    main="$(qx_focus ' - \[TRADER\] ')"
    xdotool windowmove --sync "$main" 0 0 windowsize --sync "$main" 1920 1050
    qx_settle 1
    qx_menu m p
    qx_settle 2
    xdotool mousemove --sync 72 108 mousedown 1
    qx_settle 0.3
    xdotool mousemove --sync 100 120
    qx_settle 0.3
    xdotool mousemove --sync 300 200
    qx_settle 0.3
    xdotool mousemove --sync 400 250 mouseup 1
    qx_settle 2
    soak_menu_window m d
    soak_menu_window m l
    soak_menu_window t t
    soak_menu_window t s
    soak_menu_window a a
    soak_menu_window t i
    soak_menu_window t c
    soak_menu_window t p
    qx_focus ' - \[TRADER\] ' >/dev/null
    xdotool mousemove --sync 300 133 click --repeat 2 --delay 80 1
    qx_settle 5
    scrot -o "$QX_DOCS/desktop.png"
    [ -n "$out" ] && cp "$QX_DOCS/desktop.png" "${out%.*}.png"
    return 0
}

# /proc figures of a process: resident KiB, threads, and processor ticks of the process and of
# its first thread (the program's GUI thread).
proc_rss() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
proc_threads() { awk '/^Threads:/ {print $2}' "/proc/$1/status"; }
proc_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
thread_ticks() { sed 's/.*) //' "/proc/$1/task/$1/stat" | awk '{print $12 + $13}'; }

qx_start_display
QX_BROKER_KEYS=("pushes-per-second = $rate")
qx_start_broker
qx_start_program
qx_desktop TRADER demo1234
[ "$desktop" = full ] && soak_open_windows

program=$QX_PROGRAM_PID
broker=$DEMO_BROKER_PID
hz=$(getconf CLK_TCK)
samples=$(((minutes * 60 + sample_seconds - 1) / sample_seconds))
echo "soak: $desktop desktop, $rate steps a second, $minutes minutes, a sample every $sample_seconds s," \
    "$(nproc) cores, commit $(git -C "$root" rev-parse --short HEAD)"
printf '%6s %10s %7s %7s %7s %10s %7s %7s %14s\n' elapsed prog-MiB threads cpu% gui% broker-MiB threads cpu% load-1/5/15
declare -a prog_rss broker_rss
p_last=$(proc_ticks "$program")
g_last=$(thread_ticks "$program")
b_last=$(proc_ticks "$broker")
start=$(date +%s)
p_first=$p_last
b_first=$b_last
for ((n = 1; n <= samples; n++)); do
    wait_for=$((start + n * sample_seconds - $(date +%s)))
    [ "$wait_for" -gt 0 ] && sleep "$wait_for"
    kill -0 "$program" 2>/dev/null || { echo "soak: the program ended" >&2; exit 1; }
    kill -0 "$broker" 2>/dev/null || { echo "soak: brokersim ended" >&2; exit 1; }
    p=$(proc_ticks "$program")
    g=$(thread_ticks "$program")
    b=$(proc_ticks "$broker")
    prog_rss[n]=$(proc_rss "$program")
    broker_rss[n]=$(proc_rss "$broker")
    span=$((hz * sample_seconds))
    printf '%5ds %10.1f %7d %7.1f %7.1f %10.1f %7d %7.1f %14s\n' $((n * sample_seconds)) \
        "$(echo "${prog_rss[n]} / 1024" | bc -l)" "$(proc_threads "$program")" \
        "$(echo "100 * ($p - $p_last) / $span" | bc -l)" "$(echo "100 * ($g - $g_last) / $span" | bc -l)" \
        "$(echo "${broker_rss[n]} / 1024" | bc -l)" "$(proc_threads "$broker")" \
        "$(echo "100 * ($b - $b_last) / $span" | bc -l)" "$(cut -d' ' -f1-3 /proc/loadavg | tr ' ' /)"
    p_last=$p
    g_last=$g
    b_last=$b
done
half=$(((samples + 1) / 2))
[ "$half" -lt 1 ] && half=1
run=$((hz * samples * sample_seconds))
printf 'soak: growth over the last %d s: program %+.2f MiB, brokersim %+.2f MiB\n' \
    $(((samples - half) * sample_seconds)) \
    "$(echo "(${prog_rss[samples]} - ${prog_rss[half]}) / 1024" | bc -l)" \
    "$(echo "(${broker_rss[samples]} - ${broker_rss[half]}) / 1024" | bc -l)"
printf 'soak: mean processor time: program %.1f%% of a core, brokersim %.1f%%\n' \
    "$(echo "100 * ($p_last - $p_first) / $run" | bc -l)" "$(echo "100 * ($b_last - $b_first) / $run" | bc -l)"
