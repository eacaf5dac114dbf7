#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# every fuzz target for the given number of seconds, three at a time, each on a copy of its
# checked-in corpus (the checked-in folders are never changed). Prints runs, coverage and the
# outcome per target; fails when any target found a crash, a leak or undefined behaviour.
#   scripts/fuzz.sh SECONDS [TARGET...]
# Findings and the grown corpus copies stay in build/fuzz/runs/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
bash scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j3

runs=build/fuzz/runs
mkdir -p "$runs"
run_one() {
    local name=$1 corpus=$2 dir=$runs/$1
    rm -rf "$dir"
    mkdir -p "$dir/corpus" "$dir/findings"
    cp -r "$corpus"/. "$dir/corpus/"
    if (cd "$dir/findings" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "../../../bin/$name" -max_total_time="$seconds" -print_final_stats=1 -timeout=30 -rss_limit_mb=4096 \
        ../corpus >../log.txt 2>&1); then
        echo ok >"$dir/result"
    else
        echo failed >"$dir/result"
    fi
}
export -f run_one
export runs seconds

selected=("$@")
while read -r name corpus; do
    [ -n "$name" ] || continue
    if [ ${#selected[@]} -gt 0 ] && [[ ! " ${selected[*]} " == *" $name "* ]]; then
        continue
    fi
    printf '%s\0%s\0' "$name" "$corpus"
done <build/fuzz/fuzz-targets.txt | xargs -0 -n 2 -P 3 bash -c 'run_one "$0" "$1"'

status=0
printf '%-28s %8s %12s %10s %8s\n' target result runs coverage corpus
for dir in "$runs"/*/; do
    name=$(basename "$dir")
    [ -f "$dir/result" ] || continue
    result=$(cat "$dir/result")
    executed=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$dir/log.txt" | awk '{print $2}' | tail -1)
    coverage=$(grep -o 'cov: [0-9]*' "$dir/log.txt" | awk '{print $2}' | tail -1)
    printf '%-28s %8s %12s %10s %8s\n' "$name" "$result" "${executed:--}" "${coverage:--}" \
        "$(ls "$dir/corpus" | wc -l)"
    [ "$result" = ok ] || status=1
done
exit $status
