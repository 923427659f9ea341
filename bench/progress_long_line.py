#!/usr/bin/python3
"""A progress dialog fed 300 MiB without a line feed, then "\\n40\\n", against
the least gtkmm program that shows one dialog (the start-up floor) and the
same dialog fed "40\\n" alone, in one run on one private X server: peak
resident memory, medians over alternating rounds.

    bench/progress_long_line.py [BUILD_DIR] [ROUNDS]

The bar's value is read through the accessibility tree,
so every program here runs with the accessibility bus of the end-to-end
tests' Desktop (the floor included, to compare like with like); run it with
/usr/bin/python3, which has pyatspi.

Holds when, with the dialog still open once the input is drained, the bar
stands at 40 in every round and the median peak is at most 20 MiB above
the floor's.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "tests", "e2e"))

from common import alternate, bench_build, median  # noqa: E402
from harness import Desktop, Dialog, wait_for  # noqa: E402

MEBIBYTE = 1 << 20
LONG_LINE_MIB = 300
LIMIT_MIB = 20
build = bench_build()
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
program = os.path.join(build, "Vyn-dialogs")


def reap(process):
    """Waits for a child; its peak RSS in KiB."""
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return usage.ru_maxrss


def floor(desktop):
    child = subprocess.Popen([os.path.join(build, "bench", "bench_floor")],
                             env=desktop.env, stdin=subprocess.DEVNULL)
    peak = reap(child)
    if child.returncode != 0:
        raise SystemExit("the floor program ended with %d" % child.returncode)
    return peak


def long_line(stdin):
    zeros = b"\0" * MEBIBYTE
    for _ in range(LONG_LINE_MIB):
        stdin.write(zeros)
    stdin.write(b"\n40\n")


def short_line(stdin):
    stdin.write(b"40\n")


def progress(desktop, feed):
    """Feeds the dialog, waits for the bar at 40 with the dialog still open,
    then cancels it; its peak RSS in KiB."""
    d = Dialog(desktop, ["--progress", "--text=Reading"],
               stdin=subprocess.PIPE, executable=program)
    try:
        d.window()
        feed(d.process.stdin)
        d.process.stdin.flush()
        wait_for(lambda: abs(d.value("progress bar") - 0.4) < 1e-6,
                 "the bar at 40")
        if not d.running():
            raise SystemExit("the dialog ended before it was answered")
        d.click("Cancel")
        d.process.stdin.close()
        peak = reap(d.process)
        err = d.process.stderr.read()
        d.process.stdout.close()
        d.process.stderr.close()
        if d.process.returncode != 1 or err:
            raise SystemExit("the dialog ended with %d: %r" %
                             (d.process.returncode, err))
        return peak
    finally:
        if d.process.returncode is None:
            d.kill()


desktop = Desktop()
try:
    runs = {
        "floor": lambda: floor(desktop),
        "40 alone": lambda: progress(desktop, short_line),
        "%d MiB line" % LONG_LINE_MIB: lambda: progress(desktop, long_line),
    }
    samples = alternate(runs, rounds)
finally:
    desktop.close()

memory = {name: median(values) for name, values in samples.items()}
print("rounds: %d" % rounds)
for name in runs:
    print("%-12s median peak RSS %8d KiB  (%+7.1f MiB over the floor, "
          "ratio %.3f)" % (name, memory[name],
                           (memory[name] - memory["floor"]) / 1024,
                           memory[name] / memory["floor"]))
extra = (memory["%d MiB line" % LONG_LINE_MIB] - memory["floor"]) / 1024
held = extra <= LIMIT_MIB
print("bar at 40 after the long line in every round; peak %+.1f MiB over "
      "the floor (limit %d MiB): %s" % (extra, LIMIT_MIB,
                                        "holds" if held else "FAILS"))
sys.exit(0 if held else 1)
