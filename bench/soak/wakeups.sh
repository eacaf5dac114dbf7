#!/usr/bin/env bash
# Per thread of a running process, over a given time: how often it went to sleep and was woken
# (voluntary switches a second), how often the scheduler set it aside while it could run
# (involuntary switches a second), its processor time (percent of one core) and what it sleeps in
# now (the kernel's wait channel: the engine's loop in epoll, the dispatcher on a futex, the GUI
# thread in poll). Run it beside a soak:
#
#   bench/soak/wakeups.sh [--seconds N] [PID]
#
# Without a PID it takes the program started from a build folder (`bin/Quorvex`).
set -euo pipefail

seconds=20
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    -h | --help) sed -n '2,10p' "$0"; exit 0 ;;
    *) break ;;
    esac
done
pid="${1:-$(pgrep -f '/bin/Quorvex$' | head -1)}"
[ -n "$pid" ] && [ -d "/proc/$pid" ] || { echo "wakeups: no such process" >&2; exit 2; }
ticks=$(getconf CLK_TCK)

sample() {
    for task in /proc/"$pid"/task/*; do
        local voluntary involuntary cpu
        voluntary=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null) || continue
        involuntary=$(awk '/^nonvoluntary_ctxt_switches/ {print $2}' "$task/status")
        cpu=$(awk '{print $14 + $15}' "$task/stat")
        echo "${task##*/} $voluntary $involuntary $cpu"
    done
}

before=$(sample)
sleep "$seconds"
after=$(sample)
printf '%-8s %-16s %-34s %8s %12s %7s\n' tid name "sleeps in" "woken/s" "set-aside/s" "cpu%"
join <(sort <<<"$before") <(sort <<<"$after") | while read -r tid v0 i0 c0 v1 i1 c1; do
    name=$(cat "/proc/$pid/task/$tid/comm" 2>/dev/null) || continue
    wchan=$(cat "/proc/$pid/task/$tid/wchan" 2>/dev/null || echo "?")
    awk -v t="$tid" -v n="$name" -v w="$wchan" -v s="$seconds" -v hz="$ticks" \
        -v v="$((v1 - v0))" -v i="$((i1 - i0))" -v c="$((c1 - c0))" \
        'BEGIN { printf "%-8s %-16s %-34s %8.1f %12.1f %7.2f\n", t, n, w, v / s, i / s, 100 * c / hz / s }'
done
