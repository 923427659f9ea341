#!/usr/bin/env python3
"""What theming adds to start-up: the time until a message dialog's window is
mapped, for the least gtkmm dialog program, the program without its theming,
with the dark toolkit theme alone set once the settings exist (what the
theming avoids), and with all its theming: without files, with an options
file, with a base sheet of 600 rules, with a theme file of that size;
medians over alternating rounds, all on one private X server.

    bench/theme_startup.py [BUILD_DIR] [ROUNDS]
"""

import os
import shutil
import sys
import tempfile

from common import Display, bench_build, mapwatch, median

build = bench_build()
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 30
message = ["--info", "--text=Start-up"]


def base_sheet(rules):
    """A base sheet of the size of a real one, in Vyn's colours."""
    lines = []
    for i in range(rules):
        lines.append(".vyn-%d, dialog box.v%d > label { background-color: "
                     "@Vyn-bg; color: @Vyn-fg; border: 1px solid @Vyn-dark; "
                     "}\n" % (i, i))
        lines.append(".vyn-%d:hover { color: @Vyn-hl; }\n" % i)
    return "".join(lines)


def install(root, name, files):
    directory = os.path.join(root, name)
    os.makedirs(os.path.join(directory, "themes"))
    binary = os.path.join(directory, "Vyn-dialogs")
    shutil.copy2(os.path.join(build, "Vyn-dialogs"), binary)
    for relative, text in files.items():
        with open(os.path.join(directory, relative), "w") as out:
            out.write(text)
    return binary


root = tempfile.mkdtemp(prefix="vyn-theme-bench-")
try:
    options = ("[General]\nTheme=Default\nMultiUser=true\n[GUI]\n"
               "FontFamily=DejaVu Sans\nFontSize=10\n[Theme Colors]\n"
               "Background=40;44;52\nForeground=200;200;200\n"
               "Highlight=227;146;67\n")
    programs = {
        "no theming": [os.path.join(build, "bench", "bench_no_theme")],
        "dark set late": [os.path.join(build, "bench", "bench_dark_only")],
        "no files": [install(root, "bare", {})],
        "options": [install(root, "options", {"options": options})],
        "base sheet": [install(root, "base", {
            "options": options, "themes/_Vyn.css": base_sheet(300)})],
        "theme file": [install(root, "theme", {
            "options": options.replace("Theme=Default", "Theme=Vivid"),
            "themes/Vivid.css": "@define-color Vyn-bg #282c34;\n"
                                "@define-color Vyn-fg #c8c8c8;\n"
                                "@define-color Vyn-hl #e39243;\n"
                                "@define-color Vyn-dark #050505;\n" +
                                base_sheet(300)})],
    }
    programs = {name: argv + message for name, argv in programs.items()}
    programs["floor"] = [os.path.join(build, "bench", "bench_floor")]
    with Display() as display:
        env = dict(display.env, VYN_SETTINGS=os.path.join(root, "user"))
        samples = {name: [] for name in programs}
        for argv in programs.values():  # warm the caches
            mapwatch(build, env, argv)
        for _ in range(rounds):
            for name, argv in programs.items():
                samples[name].append(mapwatch(build, env, argv)[0])
finally:
    shutil.rmtree(root, ignore_errors=True)

times = {name: median(values) for name, values in samples.items()}
floor = times["no theming"]
dark = times["dark set late"]
print("rounds: %d" % rounds)
for name, value in times.items():
    print("%-13s median map time %7.1f ms   ratio to no theming %.3f   "
          "to dark set late %.3f" %
          (name, value, value / floor, value / dark))
