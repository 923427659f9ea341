"""Runs the real Vyn-dialogs binary on a private X server and reads its window.

A `Desktop` owns the servers of one test session: Xvfb, a D-Bus session bus
and the accessibility bus. A `Dialog` is one run of the program: it finds the
program's window in the accessibility tree by process id, reads what the
window shows, acts on it with real key presses or accessible actions, and
collects the exit status, stdout and stderr.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time

BINARY = os.environ.get("VYN_DIALOGS", "Vyn-dialogs")

# Generous: the tests run in parallel on a loaded machine.
WAIT_SECONDS = 15.0
POLL_SECONDS = 0.05


def wait_for(probe, what, timeout=WAIT_SECONDS):
    """Polls probe until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(POLL_SECONDS)


class Desktop:
    """Xvfb with its own session bus and accessibility bus."""

    def __init__(self):
        self.processes = []
        self.env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                     "AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE", "GTK_THEME"):
            self.env.pop(name, None)
        self.runtime_dir = tempfile.mkdtemp(prefix="vyn-e2e-")
        self.env["XDG_RUNTIME_DIR"] = self.runtime_dir
        self.env["HOME"] = self.runtime_dir
        self.env["XDG_CONFIG_HOME"] = os.path.join(self.runtime_dir, "config")
        self.env["GSETTINGS_BACKEND"] = "memory"
        self.env["LC_ALL"] = "C.UTF-8"
        try:
            self._start_x()
            self._start_buses()
        except BaseException:
            self.close()
            raise

    def _spawn(self, argv, **kwargs):
        process = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL,
                                   start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def _start_x(self):
        read_end, write_end = os.pipe()
        self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                     "1280x1024x24", "-nolisten", "tcp", "-noreset"],
                    pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as reader:
            number = reader.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.env["DISPLAY"] = self.display

    def _start_buses(self):
        bus = self._spawn(["dbus-daemon", "--session", "--nofork",
                           "--print-address=1"], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        self._spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # pyatspi connects when it is imported, so it must see these first.
        for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[name] = self.env[name]
        wait_for(self._accessibility_bus_ready, "the accessibility bus")
        import pyatspi  # noqa: F401  (connects to the bus)

    def _accessibility_bus_ready(self):
        probe = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
             "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
            env=self.env, capture_output=True, text=True)
        return probe.returncode == 0

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
        self.processes.clear()
        shutil.rmtree(self.runtime_dir, ignore_errors=True)

    def screen_size(self):
        width, height = self.xdotool("getdisplaygeometry").split()
        return int(width), int(height)

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env,
                                capture_output=True, text=True, timeout=30)
        return result.stdout.strip()

    def screenshot(self, path, window=None):
        """Saves the screen, or one X window, as a PNG file."""
        subprocess.run(["import", "-window", window or "root", path],
                       env=self.env, check=True, capture_output=True,
                       timeout=30)
        return path

    def pixels(self, window=None):
        """The screen, or one X window, as Pixels."""
        shot = subprocess.run(["import", "-window", window or "root",
                               "-depth", "8", "ppm:-"], env=self.env,
                              check=True, capture_output=True, timeout=30)
        return Pixels(shot.stdout)


class Pixels:
    """A screenshot as RGB triples: pixels.at(x, y), pixels.counts()."""

    def __init__(self, ppm):
        # "P6", width, height, maximum, one blank, then a byte a channel.
        fields, at = [], 0
        while len(fields) < 4:
            while ppm[at:at + 1].isspace():
                at += 1
            start = at
            while ppm[at:at + 1] and not ppm[at:at + 1].isspace():
                at += 1
            fields.append(ppm[start:at])
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("not an 8-bit PPM image")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[at + 1:at + 1 + self.width * self.height * 3]

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def counts(self):
        """How many pixels have each colour."""
        from collections import Counter
        d = self.data
        return Counter(zip(d[0::3], d[1::3], d[2::3]))

    def most_common(self):
        return self.counts().most_common(1)[0][0]

    def __eq__(self, other):
        return (self.width, self.height, self.data) == (
            other.width, other.height, other.data)


class Result:
    def __init__(self, status, stdout, stderr):
        self.status = status
        self.stdout = stdout
        self.stderr = stderr

    def __repr__(self):
        return "Result(status=%r, stdout=%r, stderr=%r)" % (
            self.status, self.stdout, self.stderr)


def run(desktop, args, timeout=30, **kwargs):
    """Runs the program to its end without touching its window."""
    completed = subprocess.run([BINARY, *args], env=kwargs.pop("env", desktop.env),
                               capture_output=True, timeout=timeout, **kwargs)
    return Result(completed.returncode, completed.stdout, completed.stderr)


def role_name(accessible):
    return accessible.getRoleName()


def is_toggle(accessible):
    """A check box or radio button, also as a tree view's cell, which has
    the role of a plain cell and a toggle action."""
    if role_name(accessible) in ("check box", "radio button") or (
            "checkable" in states(accessible)):
        return True
    try:
        action = accessible.queryAction()
    except NotImplementedError:
        return False
    return any(action.getName(i) == "toggle" for i in range(action.nActions))


def states(accessible):
    import pyatspi
    return {pyatspi.stateToString(s) for s in accessible.getState().getStates()}


class Dialog:
    """One run of the program with a window."""

    def __init__(self, desktop, args, stdin=subprocess.DEVNULL,
                 stdout=subprocess.PIPE, env=None, cwd=None, executable=None,
                 argv0=None, **popen):
        self.desktop = desktop
        self.process = subprocess.Popen(
            [argv0 or BINARY, *args], executable=executable or BINARY,
            env=env or desktop.env, cwd=cwd, stdin=stdin, stdout=stdout,
            stderr=subprocess.PIPE, **popen)
        self.result = None
        self._window_id = None
        self._last_click = None

    # -- the process ---------------------------------------------------------

    @property
    def pid(self):
        return self.process.pid

    def finish(self, timeout=WAIT_SECONDS):
        """Waits for the program to end and returns its Result."""
        if self.result is None:
            try:
                out, err = self._communicate(timeout)
            except subprocess.TimeoutExpired:
                self.kill()
                raise AssertionError("the program did not end")
            self.result = Result(self.process.returncode, out, err)
        return self.result

    def _communicate(self, timeout=None):
        if self.process.stdin is not None and self.process.stdin.closed:
            # communicate() would flush a pipe that the test has closed.
            self.process.stdin = None
        return self.process.communicate(timeout=timeout)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self._communicate()

    def running(self):
        return self.process.poll() is None

    # -- finding the window --------------------------------------------------

    def application(self):
        import pyatspi
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == self.pid:
                    return app
            except Exception:  # an application that is going away
                continue
        return None

    def window(self):
        """The accessible of the program's showing window."""
        def find():
            if not self.running():
                raise AssertionError("the program ended: %r" % (self.finish(),))
            app = self.application()
            if app is None:
                return None
            for child in app:
                if child is not None and "showing" in states(child):
                    return child
            return None
        return wait_for(find, "the dialog window")

    def window_id(self):
        """The X window of the dialog (not the toolkit's leader window)."""
        if self._window_id is None:
            self.window()

            def find():
                ids = self.desktop.xdotool("search", "--onlyvisible", "--pid",
                                           str(self.pid)).split()
                return ids[-1] if ids else None
            self._window_id = wait_for(find, "the X window")
        return self._window_id

    def title(self):
        return self.desktop.xdotool("getwindowname", self.window_id())

    def geometry(self):
        """The window's x, y, width and height on screen."""
        out = self.desktop.xdotool("getwindowgeometry", "--shell",
                                   self.window_id())
        fields = dict(line.split("=", 1) for line in out.splitlines())
        return tuple(int(fields[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def size(self):
        """The window's width and height on screen."""
        return self.geometry()[2:]

    def resizable(self):
        """False when the window's size hints pin it to one size."""
        out = subprocess.run(["xprop", "-id", self.window_id(),
                              "WM_NORMAL_HINTS"], env=self.desktop.env,
                             capture_output=True, text=True,
                             timeout=30).stdout
        limits = {}
        for line in out.splitlines():
            words = line.split()
            if "minimum size:" in line or "maximum size:" in line:
                limits[words[2]] = (words[-3], words[-1])
        return not ("minimum" in limits and
                    limits["minimum"] == limits.get("maximum"))

    # -- reading what the window shows ---------------------------------------

    def find_all(self, role, root=None, showing=True):
        """Accessibles of one role, in tree order."""
        found = []

        def walk(node):
            for child in node:
                if child is None:
                    continue
                if role_name(child) == role and (
                        not showing or "showing" in states(child)):
                    found.append(child)
                walk(child)
        walk(root or self.window())
        return found

    def find(self, role, root=None):
        def probe():
            items = self.find_all(role, root)
            return items[0] if items else None
        return wait_for(probe, "a showing " + role)

    def labels(self):
        return [label.name for label in self.find_all("label")]

    def buttons(self):
        """(name, sensitive) of every showing push button, in order."""
        return [(b.name, "sensitive" in states(b))
                for b in self.find_all("push button")]

    def button(self, name):
        def probe():
            for b in self.find_all("push button"):
                if b.name == name:
                    return b
            return None
        return wait_for(probe, "the button " + name)

    def value(self, role):
        """The current value of a progress bar ("progress bar") or a
        slider ("slider")."""
        return self.find(role).queryValue().currentValue

    def text(self, role="text"):
        """The text of an entry ("text", or "password text" when hidden)."""
        accessible = self.find(role)
        return accessible.queryText().getText(0, -1)

    def _table(self):
        tables = self.find_all("table", showing=False) or self.find_all(
            "tree table", showing=False)
        if not tables:
            raise AssertionError("no table in the window")
        return tables[0].queryTable()

    def cell(self, row, column):
        """The accessible of one cell of the list (rows and columns from 0,
        hidden columns not counted)."""
        return self._table().getAccessibleAt(row, column)

    def table(self):
        """Rows of the list: each row a list of cell names; toggle cells
        (check boxes and radio buttons) read as True or False. Only the
        visible columns are counted."""
        interface = self._table()
        rows = []
        for r in range(interface.nRows):
            row = []
            for c in range(interface.nColumns):
                cell = interface.getAccessibleAt(r, c)
                if is_toggle(cell):
                    row.append("checked" in states(cell))
                else:
                    row.append(cell.name)
            rows.append(row)
        return rows

    def selected_rows(self):
        """Numbers (from 0) of the rows of the list that are selected."""
        interface = self._table()
        return [r for r in range(interface.nRows) if interface.isRowSelected(r)]

    def click_cell(self, row, column, double=False, modifier=None):
        """A real pointer click in the middle of a cell of the list. On a
        toggle cell it toggles without activating the row, which the cell's
        accessible action would do."""
        import pyatspi
        x, y, width, height = self.cell(row, column).queryComponent(
            ).getExtents(pyatspi.DESKTOP_COORDS)
        spot = (x + width // 2, y + height // 2)
        # Two single clicks on one spot close together make a double click.
        if self._last_click and self._last_click[0] == spot:
            time.sleep(max(0.0, self._last_click[1] + 0.6 - time.monotonic()))
        click = ["click", "--repeat", "2", "--delay", "60", "1"] if double \
            else ["click", "1"]
        self.desktop.xdotool("mousemove", "--sync", str(spot[0]), str(spot[1]))
        if modifier:
            self.desktop.xdotool("keydown", modifier)
        self.desktop.xdotool(*click)
        if modifier:
            self.desktop.xdotool("keyup", modifier)
        self._last_click = (spot, time.monotonic())

    # -- acting on the window ------------------------------------------------

    def focus(self):
        self.desktop.xdotool("windowfocus", "--sync", self.window_id())

    def key(self, *keys):
        """Real key presses, sent to the focused dialog."""
        self.focus()
        self.desktop.xdotool("key", "--clearmodifiers", *keys)

    def type(self, text):
        self.focus()
        self.desktop.xdotool("type", "--delay", "15", text)

    def click(self, name):
        """Presses a push button through its accessible action."""
        button = self.button(name)
        action = button.queryAction()
        for i in range(action.nActions):
            if action.getName(i) == "click":
                action.doAction(i)
                return
        raise AssertionError("the button %s has no click action" % name)

    def wait_until(self, probe, what, timeout=WAIT_SECONDS):
        return wait_for(probe, what, timeout)
