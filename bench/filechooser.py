#!/usr/bin/env python3
"""Start-up of the file chooser against the least gtkmm program that shows
one dialog (floor) and the least one that shows a file chooser (chooser
floor), measured in one run on one private X server: time until the window
is mapped and peak memory, medians over alternating rounds. The choosers
open in an empty folder and in a folder of 2000 files.

    bench/filechooser.py [BUILD_DIR] [ROUNDS]
"""

import os
import shutil
import sys
import tempfile

from common import bench_build, compare

build = bench_build()
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 30
binary = os.path.join(build, "Vyn-dialogs")

empty = tempfile.mkdtemp(prefix="vyn-bench-empty-")
full = tempfile.mkdtemp(prefix="vyn-bench-full-")
try:
    for i in range(2000):
        open(os.path.join(full, "photo %04d.raw" % i), "wb").close()
    programs = {
        "floor": [os.path.join(build, "bench", "bench_floor")],
        "chooser floor": [os.path.join(build, "bench", "bench_chooser_floor"),
                          empty],
        "empty": [binary, "--file-selection", "--filename=" + empty],
        "2000 files": [binary, "--file-selection", "--multiple",
                       "--file-filter=Raw | *.raw", "--filename=" + full],
    }
    times, memory = compare(build, programs, rounds)
finally:
    shutil.rmtree(empty)
    shutil.rmtree(full)

print("rounds: %d" % rounds)
for name in programs:
    print("%-13s median map time %8.1f ms   median peak RSS %8d KiB" %
          (name, times[name], memory[name]))
for base in ("floor", "chooser floor"):
    for name in ("empty", "2000 files"):
        print("ratio %s/%s: time %.3f   memory %.3f" %
              (name, base, times[name] / times[base],
               memory[name] / memory[base]))
