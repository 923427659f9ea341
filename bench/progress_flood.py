#!/usr/bin/env python3
"""A progress dialog flooded with 1,000,000 lines (half percentages below
100, half "#" lines with markup) with --auto-close, from a file and from a
fast pipe, against the same dialog with empty input (the start-up floor) and
the least gtkmm dialog program, in one run on one private X server: time
from start to exit and peak memory, medians over alternating rounds.

    bench/progress_flood.py [BUILD_DIR] [ROUNDS]

Holds when a flood ends by itself with status 0 at most 1 s after the
start-up floor and peaks at most 10 MiB above it.
"""

import os
import subprocess
import sys
import time

from common import Display, alternate, bench_build, median

LINES = 1_000_000
build = bench_build()
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 11
program = [os.path.join(build, "Vyn-dialogs"), "--progress",
           "--text=Copying", "--auto-close"]


def write_flood(path):
    with open(path, "w") as out:
        for i in range(LINES // 2):
            out.write("%d\n# Copying <b>file %d</b> of <i>%d</i>\n" %
                      (i % 100, i, LINES // 2))


def timed(argv, env, stdin=subprocess.DEVNULL, feeder=None):
    """(seconds from start to exit, peak RSS in KiB); the exit status must
    be 0."""
    start = time.monotonic()
    feed = None
    if feeder:
        feed = subprocess.Popen(feeder, stdout=subprocess.PIPE)
        stdin = feed.stdout
    child = subprocess.Popen(argv, env=env, stdin=stdin)
    if feed:
        feed.stdout.close()
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.monotonic() - start
    code = os.waitstatus_to_exitcode(status)
    child.returncode = code  # reaped above
    if feed:
        feed.wait()
    if code != 0:
        raise SystemExit("%s ended with %d" % (argv[0], code))
    return elapsed, usage.ru_maxrss


with Display() as display:
    flood = os.path.join(display.home, "flood.txt")
    write_flood(flood)
    flood_bytes = os.path.getsize(flood)

    def from_file():
        with open(flood, "rb") as data:
            return timed(program, display.env, stdin=data)

    runs = {
        "floor program": lambda: timed(
            [os.path.join(build, "bench", "bench_floor")], display.env),
        "start-up": lambda: timed(program, display.env),
        "flood, file": from_file,
        "flood, pipe": lambda: timed(program, display.env,
                                     feeder=["cat", flood]),
    }
    samples = alternate(runs, rounds)

seconds = {n: median([s[0] for s in v]) for n, v in samples.items()}
memory = {n: median([s[1] for s in v]) for n, v in samples.items()}
print("rounds: %d, lines per flood: %d (%d bytes)" %
      (rounds, LINES, flood_bytes))
for name in runs:
    print("%-14s median time %8.1f ms   median peak RSS %8d KiB" %
          (name, seconds[name] * 1e3, memory[name]))
held = True
for name in ("flood, file", "flood, pipe"):
    extra = seconds[name] - seconds["start-up"]
    extra_memory = (memory[name] - memory["start-up"]) / 1024
    ok = extra <= 1.0 and extra_memory <= 10
    held = held and ok
    print("%-14s %+7.1f ms over start-up (ratio %.2f), %.2f Mlines/s beyond "
          "start-up, %.2f Mlines/s overall, %+.1f MiB peak over start-up "
          "(ratio %.3f): %s" % (
              name, extra * 1e3, seconds[name] / seconds["start-up"],
              LINES / extra / 1e6 if extra > 0 else float("inf"),
              LINES / seconds[name] / 1e6, extra_memory,
              memory[name] / memory["start-up"], "holds" if ok else "FAILS"))
print("start-up / floor program: time ratio %.2f, memory ratio %.3f" % (
    seconds["start-up"] / seconds["floor program"],
    memory["start-up"] / memory["floor program"]))
sys.exit(0 if held else 1)
