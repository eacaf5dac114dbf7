#!/usr/bin/env python3
"""The indicator table of docs/ARCHITECTURE.md from several whole runs of the benchmark.

usage: bench/indicators/median_table.py BENCH RUNS
  BENCH  the built benchmark (build/release/bin/bench_indicators)
  RUNS   how many whole runs to take
Prints the table: the pass and plain-loop columns are medians, the ratio its median and range,
the new bar and the signal the slowest of the runs. The ids over twice their plain loop go to
standard error.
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
            p, q = float(c[3]), float(c[4])
            r['pass'].append(p)
            r['plain'].append(q)
            r['ratio'].append(p / q)
            r['new'].append(float(c[7]))
            r['signal'].append(float(c[8]))
    print("| id | name | pass ns/bar | plain loop ns/bar | pass / plain (median; range) "
          "| new bar ns (slowest) | signal µs (slowest) | pass within 2x |")
    print("|---:|---|---:|---:|---|---:|---:|---|")
    over = []
    for id_, r in rows.items():
        if r['none']:
            print(f"| {id_} | {r['name']} | no values | | | | | |")
            continue
        ratio = statistics.median(r['ratio'])
        within = ratio <= 2.0
        if not within:
            over.append(r['name'])
        print(f"| {id_} | {r['name']} | {statistics.median(r['pass']):.1f} | {statistics.median(r['plain']):.1f} "
              f"| {ratio:.2f}; {min(r['ratio']):.2f}-{max(r['ratio']):.2f} | {max(r['new']):.0f} "
              f"| {max(r['signal']):.2f} | {'yes' if within else 'no'} |")
    print("over twice the plain loop:", len(over), " ".join(over), file=sys.stderr)


if __name__ == '__main__':
    main()
