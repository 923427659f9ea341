import os
import random
import resource
import subprocess
import tempfile
import threading
import time

import pytest

RUNNING = [("Cancel", True), ("OK", False)]
FINISHED = [("Cancel", False), ("OK", True)]


def progress(dialog, *args, **kwargs):
    """A progress dialog whose standard input the test writes."""
    return dialog(["--progress", *args], stdin=subprocess.PIPE, **kwargs)


def send(d, data):
    d.process.stdin.write(data)
    d.process.stdin.flush()


def end_input(d):
    d.process.stdin.close()


def fraction(d):
    return d.value("progress bar")


def wait_fraction(d, expected):
    d.wait_until(lambda: abs(fraction(d) - expected) < 1e-6,
                 "the bar at %s (it is at %s)" % (expected, fraction(d)))


def wait_label(d, expected):
    d.wait_until(lambda: expected in d.labels(),
                 "the label %r (labels: %r)" % (expected, d.labels()))


def wait_buttons(d, expected):
    d.wait_until(lambda: d.buttons() == expected,
                 "the buttons %r (they are %r)" % (expected, d.buttons()))


def ended_quietly(result, status):
    assert (result.status, result.stdout, result.stderr) == (status, b"", b"")


def accept_when_finished(d, finished=FINISHED):
    """Waits for the finished buttons, then Enter must answer OK."""
    wait_buttons(d, finished)
    d.key("Return")
    ended_quietly(d.finish(), 0)


def test_lines_drive_the_bar_the_text_and_the_buttons(dialog):
    d = progress(dialog, "--text=Start")
    assert d.title() == "Progress"
    assert d.buttons() == RUNNING
    assert d.labels() == ["Start"]
    assert fraction(d) == 0
    send(d, b"40\n")
    wait_fraction(d, 0.4)
    send(d, b"# Copying <b>a</b>\n")
    wait_label(d, "Copying a")
    assert d.buttons() == RUNNING
    send(d, b"100\n")
    wait_buttons(d, FINISHED)
    assert fraction(d) == 1
    # Lines after finishing still move the bar; OK stays the answer.
    send(d, b"30\n")
    wait_fraction(d, 0.3)
    assert d.buttons() == FINISHED
    d.key("Return")
    ended_quietly(d.finish(), 0)


def test_only_a_line_of_digits_sets_the_percentage(dialog):
    d = progress(dialog, "--text=Start")
    send(d, b"30\n")
    wait_fraction(d, 0.3)
    ignored = [b" 50", b"+50", b"-5", b"50%", b"5.0", b"50\t", b"5 0", b"abc",
               b"50x", b"", b"   ", b"99 # no"]
    send(d, b"".join(line + b"\n" for line in ignored) + b"#sentinel\n")
    # Lines are handled in order: once the label shows, all came before it.
    wait_label(d, "sentinel")
    assert fraction(d) == pytest.approx(0.3)
    send(d, b"50  \r\n")
    wait_fraction(d, 0.5)
    send(d, b"99\n#after 99\n")
    wait_label(d, "after 99")
    assert fraction(d) == pytest.approx(0.99)
    assert d.buttons() == RUNNING
    d.key("Escape")
    ended_quietly(d.finish(), 1)


@pytest.mark.parametrize("line", [b"100", b"0100", b"250",
                                  b"9" * 30, b"100 \r"])
def test_a_hundred_or_more_finishes(dialog, line):
    d = progress(dialog, "--auto-close")
    d.window()
    send(d, line + b"\n")
    # Standard input stays open: the line alone ends the dialog.
    ended_quietly(d.finish(), 0)


def test_hash_lines_replace_the_text(dialog):
    d = progress(dialog, "--text=Start")
    cases = [
        (b"#", ""),
        (b"#   word", "word"),
        (b"#\tword", "\tword"),
        (b"#a\\nb\\\\c", "a\nb\\c"),
        (b"#<b>bold</b>", "bold"),
        (b"#fish & chips", "fish & chips"),
        (b"#<b>unclosed", "<b>unclosed"),
        (b"# trailing  \r", "trailing"),
        (b"#\xff\xfe ok", "\ufffd\ufffd ok"),
        (b"#a\x00b", "a\ufffdb"),
        (b"#<b>\xc3(</b>", "\ufffd("),
    ]
    for line, shown in cases:
        send(d, line + b"\n")
        wait_label(d, shown)
    end_input(d)
    accept_when_finished(d)


def test_no_markup_shows_hash_lines_literally(dialog):
    d = progress(dialog, "--text=Start", "--no-markup")
    send(d, b"#<b>bold</b>\n")
    wait_label(d, "<b>bold</b>")


def test_without_text_hash_lines_are_ignored(dialog):
    d = progress(dialog)
    send(d, b"#hello\n20\n")
    wait_fraction(d, 0.2)
    assert d.labels() == []


@pytest.mark.parametrize("args, shown", [
    (["--percentage=40"], 0.4),
    (["--percentage=150"], 1.0),
    (["--percentage=-5"], 0.0),
    (["--percentage=40", "--pulsate"], 0.0),
])
def test_initial_percentage_is_clamped_and_does_not_finish(dialog, args, shown):
    d = progress(dialog, *args)
    assert fraction(d) == pytest.approx(shown)
    assert d.buttons() == RUNNING


@pytest.mark.parametrize("args, running, finished", [
    (["--no-cancel"], [("OK", False)], [("OK", True)]),
    (["--cancel-label=_Stop", "--ok-label=_Done"],
     [("Stop", True), ("Done", False)], [("Stop", False), ("Done", True)]),
])
def test_buttons_follow_their_options(dialog, args, running, finished):
    d = progress(dialog, *args)
    assert d.buttons() == running
    end_input(d)
    accept_when_finished(d, finished)


def test_auto_kill_changes_nothing(dialog):
    d = progress(dialog, "--auto-kill", "--text=Start")
    send(d, b"100\n")
    accept_when_finished(d)


# (options, what the script does, how the person answers, status)
@pytest.mark.parametrize("args, end, answer, status", [
    ([], True, "OK", 0),
    ([], True, "Escape", 1),
    (["--timeout=1"], True, None, 5),
    (["--auto-close"], True, None, 0),
    ([], False, "Escape", 1),
    ([], False, "Cancel", 1),
    (["--timeout=1"], False, None, 5),
])
def test_statuses(dialog, args, end, answer, status):
    d = progress(dialog, "--text=Working", *args)
    d.window()
    send(d, b"30\n")
    if end:
        end_input(d)
        if "--auto-close" not in args:
            wait_buttons(d, FINISHED)
    if answer == "Escape":
        d.key("Escape")
    elif answer:
        d.click(answer)
    ended_quietly(d.finish(), status)


def test_cancel_ends_at_once_while_the_script_holds_input_open(dialog):
    d = progress(dialog, "--text=Waiting")
    assert d.buttons() == RUNNING
    start = time.monotonic()
    d.click("Cancel")
    ended_quietly(d.finish(timeout=5), 1)
    assert time.monotonic() - start < 3


@pytest.mark.parametrize("args", [["--height=200"], []])
def test_width_falls_back_to_400(dialog, args):
    d = progress(dialog, "--text=Size", *args)
    natural = progress(dialog, "--text=Size")
    assert d.size() == natural.size()
    assert d.size()[0] == 400


def test_width_option_sets_the_width(dialog):
    d = progress(dialog, "--text=Size", "--width=500")
    assert d.size()[0] == 500


def noise():
    generator = random.Random(7)
    return (b"#\xff bad\n#\xc3\n\x00\x00\n#a\x00b<i>\n" +
            bytes(generator.getrandbits(8) for _ in range(100000)) +
            b"\n#done \xfe\n")


@pytest.mark.parametrize("source", ["closed", "null", "noise"])
def test_unusual_input_ends_cleanly(program, source):
    with tempfile.TemporaryFile() as data:
        data.write(noise() if source == "noise" else b"")
        data.seek(0)
        stdin = subprocess.DEVNULL if source == "null" else data
        closer = (lambda: os.close(0)) if source == "closed" else None
        r = program(["--progress", "--text=Start", "--auto-close"],
                    stdin=stdin, preexec_fn=closer)
    ended_quietly(r, 0)


def test_a_reader_that_cannot_start_is_an_error(program):
    # A new thread's stack is as large as this limit: more than the address
    # space holds.
    limit = 100 << 40
    hard = resource.getrlimit(resource.RLIMIT_STACK)[1]
    if hard != resource.RLIM_INFINITY and hard < limit:
        pytest.skip("the hard stack limit is too low")
    r = program(["--progress", "--auto-close"], input=b"100\n",
                preexec_fn=lambda: resource.setrlimit(
                    resource.RLIMIT_STACK, (limit, hard)))
    assert (r.status, r.stdout) == (255, b"")
    assert r.stderr == b"Vyn-dialogs: Resource temporarily unavailable\n"


def test_noise_shows_as_text_without_toolkit_warnings(dialog):
    with tempfile.TemporaryFile() as data:
        data.write(noise())
        data.seek(0)
        d = dialog(["--progress", "--text=Start"], stdin=data)
        wait_buttons(d, FINISHED)
        assert d.labels() == ["done \ufffd"]
        accept_when_finished(d)


def test_non_blocking_input_is_waited_for_and_left_as_given(dialog):
    """A script runner may hand over standard input in non-blocking mode:
    its silence is not the end of the input."""
    read_end, write_end = os.pipe()
    os.set_blocking(read_end, False)
    try:
        d = dialog(["--progress", "--text=Start", "--auto-close"],
                   stdin=read_end)
        d.window()
        os.write(write_end, b"40\n")
        wait_fraction(d, 0.4)
        assert d.running()
        # The mode belongs to the pipe, which the program shares.
        assert not os.get_blocking(read_end)
        os.write(write_end, b"100\n")
        ended_quietly(d.finish(), 0)
    finally:
        os.close(read_end)
        os.close(write_end)


def peak_memory_kib(d):
    with open("/proc/%d/status" % d.pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no peak memory for the program")


def test_a_long_line_keeps_its_first_mebibyte_and_the_memory_down(dialog):
    d = progress(dialog, "--text=Start")
    d.window()
    before = peak_memory_kib(d)
    mebibyte = 1 << 20
    # Its first MiB alone reads as 40; all of it would be ignored.
    send(d, b"0" * (mebibyte - 2) + b"40")
    for _ in range(48):
        send(d, b"\0" * mebibyte)
    send(d, b"\n#after the long line\n")
    wait_label(d, "after the long line")
    grown = peak_memory_kib(d) - before
    assert grown < 16 * 1024, "the peak memory grew by %d KiB" % grown
    assert fraction(d) == pytest.approx(0.4)


# -- a producer that writes faster than the dialog can show ------------------

class Flood:
    """Writes lines into the program's standard input as fast as it takes
    them, until it ends."""

    def __init__(self, d):
        block = b"".join(b"# Copying <b>file %d</b>\n%d\n" % (i, i % 100)
                         for i in range(20000))
        self.lines = 0
        self.thread = threading.Thread(target=self._write, args=(d, block),
                                       daemon=True)
        self.thread.start()

    def _write(self, d, block):
        try:
            while True:
                d.process.stdin.write(block)
                self.lines += 40000
        except (BrokenPipeError, ValueError, OSError):
            pass


def grab(desktop, accessible, path):
    import pyatspi
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (
        box.width, box.height, box.x, box.y), "+repage", path],
        env=desktop.env, check=True, capture_output=True, timeout=30)
    return path


def colours(path):
    return int(subprocess.run(["identify", "-format", "%k", path],
                              check=True, capture_output=True,
                              text=True).stdout)


def same_picture(first, second):
    return subprocess.run(["compare", "-metric", "AE", first, second,
                           "null:"], capture_output=True).returncode == 0


def test_flood_keeps_the_window_drawn_and_alive(dialog, desktop, tmp_path):
    d = progress(dialog, "--pulsate", "--text=Starting")
    d.window()
    flood = Flood(d)
    d.wait_until(lambda: flood.lines > 200000, "the flood to get going")
    label = d.find("label")
    bar = d.find("progress bar")
    first_name = label.name
    # Antialiased text has many shades; an undrawn window has one.
    assert colours(grab(desktop, label, str(tmp_path / "label.png"))) > 4
    before = grab(desktop, bar, str(tmp_path / "before.png"))
    time.sleep(0.5)
    after = grab(desktop, bar, str(tmp_path / "after.png"))
    assert not same_picture(before, after), "the pulsing bar did not move"
    assert label.name != first_name, "the text did not follow the input"
    assert flood.thread.is_alive()
    start = time.monotonic()
    d.click("Cancel")
    ended_quietly(d.finish(timeout=5), 1)
    assert time.monotonic() - start < 2


def test_pulsing_stops_at_the_end_of_input(dialog, desktop, tmp_path):
    d = progress(dialog, "--pulsate", "--text=Start")
    send(d, b"100\n50\n#sentinel\n")
    wait_label(d, "sentinel")
    assert d.buttons() == RUNNING
    assert fraction(d) == 0
    end_input(d)
    wait_buttons(d, FINISHED)
    bar = d.find("progress bar")
    time.sleep(0.3)
    before = grab(desktop, bar, str(tmp_path / "before.png"))
    time.sleep(0.5)
    after = grab(desktop, bar, str(tmp_path / "after.png"))
    assert same_picture(before, after), "the bar still moves"
    assert fraction(d) == 0
