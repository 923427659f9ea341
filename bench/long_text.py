#!/usr/bin/env python3
"""Dialogs with long texts, against the least gtkmm program that shows one
dialog (the floor) and against the same program with plain word wrapping,
which never breaks a word inside (bench_plain_wrap), in one run on one
private X server: medians over alternating rounds of the time until the
window is mapped. The progress case starts the dialog with a "#" line of
10,000 letters on its standard input, sends "100" once the window has grown
to show it and times until the dialog has ended by itself (--auto-close).

    bench/long_text.py [BUILD_DIR] [ROUNDS]

Holds when prose opens within 1.10 times plain word wrapping, an unbroken
word of 5,000 letters within 2.5 floors, one of 10,000 letters within 4
floors, and the progress dialog ends with status 0 in every round within 4
floors. (Plain word wrapping opens a long word fast, in a window wider than
the screen; that it stays on screen is for the end-to-end tests to show.)
"""

import os
import random
import subprocess
import sys

from common import Display, alternate, bench_build, mapwatch, median

PROSE_LIMIT = 1.10
WORD_LIMITS = {5000: 2.5, 10000: 4.0}
PROGRESS_LIMIT = 4.0
# The progress dialog opens 400 pixels wide, and grows to the screen's
# width to show the long line.
SHOWN_WIDTH = 1000

WORDS = ("the of and to in a is photo raw edit file folder colour light "
         "shadow export preset camera lens white balance exposure").split()


def prose(characters):
    chooser = random.Random(characters)
    words = []
    while sum(len(w) + 1 for w in words) <= characters:
        words.append(chooser.choice(WORDS))
    return " ".join(words)[:characters]


def word(letters):
    return "m" * letters


def text_cases():
    """(name, dialog arguments, limit kind) of every map-time case."""
    cases = [("info, prose of %d" % n, ["--info", "--text=" + prose(n)],
              "prose") for n in (150, 470, 2000, 10000)]
    cases += [
        ("entry, prose of 470", ["--entry", "--text=" + prose(470)], "prose"),
        ("list, --text prose of 470",
         ["--list", "--column=File", "a.raw", "--text=" + prose(470)],
         "prose"),
    ]
    for n in WORD_LIMITS:
        cases += [
            ("info, word of %d" % n, ["--info", "--text=" + word(n)], n),
            ("entry, word of %d" % n, ["--entry", "--text=" + word(n)], n),
            ("list, --text word of %d" % n,
             ["--list", "--column=File", "a.raw", "--text=" + word(n)], n),
        ]
    return cases


def progress_run(build, env, program):
    """Milliseconds from the start until the dialog ended; its status."""
    out = subprocess.run(
        [os.path.join(build, "bench", "linewatch"), str(SHOWN_WIDTH),
         "#" + word(10000), "100", program, "--progress", "--text=Working",
         "--auto-close"],
        env=env, capture_output=True, text=True, check=True,
        timeout=300).stdout
    fields = dict(item.split("=") for item in out.split())
    return float(fields["exit_ms"]), int(fields["status"])


build = bench_build()
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 16
programs = {"plain": os.path.join(build, "bench", "bench_plain_wrap"),
            "now": os.path.join(build, "Vyn-dialogs")}
floor_argv = [os.path.join(build, "bench", "bench_floor")]
cases = text_cases()
progress_name = 'progress, "#" word of 10000'

with Display() as display:
    runs = {"floor": lambda: mapwatch(build, display.env, floor_argv)[0]}
    for name, args, _ in cases:
        for variant, program in programs.items():
            runs[(name, variant)] = (
                lambda argv=[program, *args]:
                mapwatch(build, display.env, argv, timeout=300)[0])
    for variant, program in programs.items():
        runs[(progress_name, variant)] = (
            lambda program=program: progress_run(build, display.env, program))
    samples = alternate(runs, rounds)

floor = median(samples["floor"])
statuses = {variant: sorted({s[1] for s in samples[(progress_name, variant)]})
            for variant in programs}
times = {key: median([s[0] for s in values] if key[0] == progress_name
                     else values)
         for key, values in samples.items() if key != "floor"}

print("rounds: %d   floor (bench_floor) median map time %.1f ms" %
      (rounds, floor))
print("%-28s %9s %9s %10s %10s" %
      ("case", "plain ms", "now ms", "now/floor", "now/plain"))
held = True
for name, _, kind in cases + [(progress_name, None, "progress")]:
    plain, now = times[(name, "plain")], times[(name, "now")]
    if kind == "prose":
        ok = now / plain <= PROSE_LIMIT
    elif kind == "progress":
        ok = now / floor <= PROGRESS_LIMIT and statuses["now"] == [0]
    else:
        ok = now / floor <= WORD_LIMITS[kind]
    held = held and ok
    print("%-28s %9.1f %9.1f %10.2f %10.2f%s" %
          (name, plain, now, now / floor, now / plain, "" if ok else "  FAILS"))
print("progress statuses: plain %s, now %s" % (statuses["plain"],
                                               statuses["now"]))
print("limits: prose %.2f x plain; word of 5000 %.1f floors, of 10000 %.1f; "
      "progress %.1f floors: %s" %
      (PROSE_LIMIT, WORD_LIMITS[5000], WORD_LIMITS[10000], PROGRESS_LIMIT,
       "hold" if held else "FAIL"))
sys.exit(0 if held else 1)
