#!/usr/bin/env python3
"""Compares two builds of mahoroba-bench benchmark by benchmark.

    bench/compare.py OLD_BENCH NEW_BENCH [--rounds N] [--cpu C] [--filter REGEX]

Both programs run in turn, ROUNDS times each (old, new, old, new, ...), pinned to one core, so that
the drift of a shared machine from one minute to the next falls on both alike. Each benchmark's
time is the median of its rounds; the table gives both medians and new/old. A ratio inside the
spread of the rounds is noise. Rows ending in [x OTHER] are a benchmark's own speed-up counter
(larger is better), not a time.
"""
import argparse
import json
import statistics
import subprocess
import sys


def run(bench, cpu, flt):
    cmd = ["taskset", "-c", str(cpu), bench, "--benchmark_format=json",
           "--benchmark_enable_random_interleaving=false", "--benchmark_repetitions=1"]
    if flt:
        cmd.append("--benchmark_filter=" + flt)
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    # A benchmark that sets its own repetitions reports each of them: their median stands for
    # the run.
    # One that reports only its aggregates gives its median.
    runs = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                runs.setdefault(b["run_name"], []).append(b["real_time"])
                # Ratios the benchmark reports itself (a counter named "x OTHER": how many
                # times faster than OTHER, from the same seconds) are compared too.
                for key, value in b.items():
                    if key.startswith("x ") and isinstance(value, (int, float)):
                        runs.setdefault(f"{b['run_name']} [{key}]", []).append(value)
            continue
        runs.setdefault(b["name"], []).append(b["real_time"])
    return {name: statistics.median(times) for name, times in runs.items()}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("old")
    p.add_argument("new")
    p.add_argument("--rounds", type=int, default=5)
    p.add_argument("--cpu", type=int, default=1)
    p.add_argument("--filter", default="")
    a = p.parse_args()
    old, new = {}, {}
    for r in range(a.rounds):
        for bench, into in ((a.old, old), (a.new, new)):
            for name, t in run(bench, a.cpu, a.filter).items():
                into.setdefault(name, []).append(t)
        print(f"round {r + 1}/{a.rounds} done", file=sys.stderr)
    print(f"{'benchmark':60} {'old':>12} {'new':>12} {'new/old':>8} {'spread':>7}")
    for name in sorted(old):
        if name not in new:
            print(f"{name:60} {statistics.median(old[name]):12.4g} {'-':>12}")
            continue
        mo, mn = statistics.median(old[name]), statistics.median(new[name])
        # The spread: how far the old build's own rounds stray from their median.
        spread = max(abs(t - mo) for t in old[name]) / mo if mo else 0.0
        print(f"{name:60} {mo:12.4g} {mn:12.4g} {mn / mo:8.3f} {spread:7.3f}")
    for name in sorted(set(new) - set(old)):
        print(f"{name:60} {'-':>12} {statistics.median(new[name]):12.4g}")


if __name__ == "__main__":
    main()
