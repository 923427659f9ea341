#!/usr/bin/env python3
"""A long list against the least gtkmm program that shows one dialog: time
until the window is mapped and peak memory of a two-column list of ROWS rows
(and of a two-row list, for scale), medians over alternating rounds on one
private X server. The long list must map within 3 times the floor.

    bench/list_rows.py [BUILD_DIR] [ROUNDS] [ROWS]
"""

import os
import sys

from common import bench_build, compare

build = bench_build()
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
rows = int(sys.argv[3]) if len(sys.argv) > 3 else 20000
LIMIT = 3.0


def list_argv(count):
    cells = []
    for i in range(count):
        cells += ["photo-%05d.raw" % i, "%d KiB" % (1000 + i)]
    return [os.path.join(build, "Vyn-dialogs"), "--list", "--column=File",
            "--column=Size", *cells]


programs = {
    "floor": [os.path.join(build, "bench", "bench_floor")],
    "list 2 rows": list_argv(2),
    "list %d rows" % rows: list_argv(rows),
}
long_list = "list %d rows" % rows

times, memory = compare(build, programs, rounds)
print("rounds: %d" % rounds)
for name in programs:
    print("%-16s median map time %8.1f ms   median peak RSS %8d KiB" %
          (name, times[name], memory[name]))
for name in programs:
    if name != "floor":
        print("ratio time   %s/floor = %.3f" % (name, times[name] / times["floor"]))
print("ratio memory %s/floor = %.3f" % (long_list, memory[long_list] / memory["floor"]))
ratio = times[long_list] / times["floor"]
print("limit %.1f: %s" % (LIMIT, "held" if ratio <= LIMIT else "BROKEN"))
sys.exit(0 if ratio <= LIMIT else 1)
