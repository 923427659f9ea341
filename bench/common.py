"""Shared by the benchmarks: the build they measure, a private X server with a
session bus, and the median of repeated measurements."""

import os
import statistics
import subprocess
import sys
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def bench_build():
    """The build directory named by the first argument (default "build"),
    configured with the benchmark programs and brought up to date; returns
    its absolute path."""
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    subprocess.run(["cmake", "-S", SOURCE, "-B", build, "-DVYN_BUILD_BENCH=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "-j%d" % os.cpu_count()],
                   check=True, stdout=subprocess.DEVNULL)
    return build


class Display:
    def __init__(self):
        self.env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
            self.env.pop(name, None)
        self.home = tempfile.mkdtemp(prefix="vyn-bench-")
        self.env.update(HOME=self.home, XDG_RUNTIME_DIR=self.home,
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        NO_AT_BRIDGE="1", GSETTINGS_BACKEND="memory")
        read_end, write_end = os.pipe()
        self.x = subprocess.Popen(
            # Without -noreset the server resets whenever a measured program
            # ends: the next one may find no display, and every start pays
            # for a fresh server, which no desktop makes it do.
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "1280x1024x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as reader:
            self.env["DISPLAY"] = ":" + reader.readline().strip()
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            text=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.stdout.readline().strip()

    def close(self):
        for process in (self.bus, self.x):
            process.terminate()
            process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def mapwatch(build, env, argv, **kwargs):
    """(milliseconds until the first window mapped, peak RSS in KiB)."""
    out = subprocess.run([os.path.join(build, "bench", "mapwatch"), *argv],
                         env=env, capture_output=True, text=True, check=True,
                         **kwargs).stdout
    fields = dict(item.split("=") for item in out.split())
    return float(fields["map_ms"]), int(fields["maxrss_kb"])


def median(values):
    return statistics.median(values)


def alternate(runs, rounds):
    """Calls every run once to warm the caches, then `rounds` alternating
    rounds; returns the samples, a list a run by name."""
    samples = {name: [] for name in runs}
    for run in runs.values():
        run()
    for _ in range(rounds):
        for name, run in runs.items():
            samples[name].append(run())
    return samples


def compare(build, programs, rounds):
    """Runs every program once to warm the caches, then `rounds` alternating
    rounds on one display; returns the median map times and peak memory,
    each a dict by program name."""
    with Display() as display:
        samples = alternate(
            {name: (lambda argv=argv: mapwatch(build, display.env, argv))
             for name, argv in programs.items()}, rounds)
    times = {n: median([s[0] for s in v]) for n, v in samples.items()}
    memory = {n: median([s[1] for s in v]) for n, v in samples.items()}
    return times, memory
