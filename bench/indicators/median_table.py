#!/usr/bin/env python3
"""The indicator table of bench/RESULTS.md from several whole runs of the benchmark.

usage: bench/indicators/median_table.py BENCH RUNS
  BENCH  the built benchmark (build/release/bin/bench_indicators)
  RUNS   how many whole runs to take
Prints the table: the pass and plain-loop columns are medians, the ratio (as each run computed
it, from the unrounded times) its median and range, the new bar and the signal the slowest of the
runs, and in how many runs the pass took over twice its plain loop. Below it, the ids that did
so in any run.
"""
import collections
import statistics
import subprocess
import sys


def main():
    bench, runs = sys.argv[1], int(sys.argv[2])
    rows = collections.OrderedDict()
    for _ in range(runs):
        out = subprocess.run([bench], capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            c = [x.strip() for x in line.split('|')]
            if len(c) < 9 or not c[1].isdigit():
                continue
            r = rows.setdefault(c[1], {'name': c[2], 'none': c[3] == 'no values',
                                       'pass': [], 'plain': [], 'ratio': [], 'new': [], 'signal': []})
            if r['none']:
                continue
            r['pass'].append(float(c[3]))
            r['plain'].append(float(c[4]))
            r['ratio'].append(float(c[5]))
            r['new'].append(float(c[7]))
            r['signal'].append(float(c[8]))
    print("| id | name | pass ns/bar | plain loop ns/bar | pass / plain (median; range) "
          "| new bar ns (slowest) | signal µs (slowest) | runs over 2x |")
    print("|---:|---|---:|---:|---|---:|---:|---:|")
    over = []
    for id_, r in rows.items():
        if r['none']:
            print(f"| {id_} | {r['name']} | no values | | | | | |")
            continue
        ratio = statistics.median(r['ratio'])
        runs_over = sum(1 for x in r['ratio'] if x > 2.0)
        if runs_over:
            over.append(f"{r['name']} ({runs_over})")
        print(f"| {id_} | {r['name']} | {statistics.median(r['pass']):.2f} | {statistics.median(r['plain']):.2f} "
              f"| {ratio:.2f}; {min(r['ratio']):.2f}-{max(r['ratio']):.2f} | {max(r['new']):.0f} "
              f"| {max(r['signal']):.2f} | {runs_over} of {runs} |")
    print()
    print(f"over twice the plain loop in some of the {runs} runs: {', '.join(over) if over else 'none'}")


if __name__ == '__main__':
    main()
