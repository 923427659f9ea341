#!/usr/bin/env python3
"""Start-up of Vyn-dialogs against the least gtkmm program that shows one
dialog, measured in one run on one private X server: time until the window
is mapped and peak memory, medians over alternating rounds.

    bench/startup.py [BUILD_DIR] [ROUNDS]
"""

import os
import sys

from common import bench_build, compare

build = bench_build()
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 30
programs = {
    "floor": [os.path.join(build, "bench", "bench_floor")],
    "Vyn-dialogs": [os.path.join(build, "Vyn-dialogs"), "--info",
                    "--text=Floor"],
}

times, memory = compare(build, programs, rounds)
print("rounds: %d" % rounds)
for name in programs:
    print("%-12s median map time %8.1f ms   median peak RSS %8d KiB" %
          (name, times[name], memory[name]))
print("ratio time   Vyn-dialogs/floor = %.3f" %
      (times["Vyn-dialogs"] / times["floor"]))
print("ratio memory Vyn-dialogs/floor = %.3f" %
      (memory["Vyn-dialogs"] / memory["floor"]))
