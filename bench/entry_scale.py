#!/usr/bin/env python3
"""Start-up of the entry and scale dialogs against the least gtkmm program
that shows one dialog, measured in one run on one private X server: time
until the window is mapped and peak memory, medians over alternating rounds.

    bench/entry_scale.py [BUILD_DIR] [ROUNDS]
"""

import os
import sys

from common import bench_build, compare

build = bench_build()
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 30
binary = os.path.join(build, "Vyn-dialogs")
programs = {
    "floor": [os.path.join(build, "bench", "bench_floor")],
    "entry": [binary, "--entry", "--text=Name:", "--entry-text=Untitled"],
    "scale": [binary, "--scale", "--text=Quality:", "--value=90"],
}

times, memory = compare(build, programs, rounds)
print("rounds: %d" % rounds)
for name in programs:
    print("%-6s median map time %8.1f ms   median peak RSS %8d KiB" %
          (name, times[name], memory[name]))
for name in ("entry", "scale"):
    print("ratio %s/floor: time %.3f   memory %.3f" %
          (name, times[name] / times["floor"], memory[name] / memory["floor"]))
