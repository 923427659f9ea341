"""What the toolkit does on its own, as a script meets it: its log messages
and what the libraries under it print, a display that goes away, an X error,
and a word too wide for any screen."""

import os
import signal
import subprocess
import time

import pytest

# About 36000 pixels wide: more than an X window may be.
WIDE_WORD = "m" * 3000
# A hash, a token or a line of JSON that a script shows: broken one
# character at a time, it kept a dialog from opening for minutes.
LONG_WORD = "m" * 20000
# Seconds; the dialog opens in a fraction of one.
QUICKLY = 5


SAVE = ["--file-selection", "--save", "--filename={tmp}/out.txt"]


# Each row makes the toolkit or a library beneath it talk: through GLib's log
# writer, or printing on descriptor 1 itself (fontconfig, GDBus).
@pytest.mark.parametrize("noise, args, answer, said", [
    ("G_MESSAGES_DEBUG=all", ["--entry", "--entry-text=ANSWER"], b"ANSWER\n",
     b"-DEBUG: "),
    ("G_MESSAGES_DEBUG=all", SAVE, b"{tmp}/out.txt\n", b"-DEBUG: "),
    ("FC_DEBUG=1", ["--entry", "--entry-text=ANSWER"], b"ANSWER\n",
     b"Match Pattern has "),
    ("FC_DEBUG=1", ["--info", "--text=Quiet"], b"", b"Match Pattern has "),
    ("G_DBUS_DEBUG=all", SAVE, b"{tmp}/out.txt\n", b"GDBus-debug:"),
])
def test_toolkit_and_library_output_stays_off_stdout(dialog, desktop, tmp_path,
                                                     noise, args, answer, said):
    name, value = noise.split("=")
    d = dialog([a.format(tmp=tmp_path) for a in args],
               env=dict(desktop.env, **{name: value}))
    d.window()
    if "--save" in args:
        d.wait_until(lambda: d.text() == "out.txt", "the name field")
    d.key("Return")
    r = d.finish()
    assert (r.status, r.stdout) == (
        0, answer.replace(b"{tmp}", bytes(tmp_path)))
    assert said in r.stderr  # the toolkit or the library did talk


@pytest.fixture
def own_display(desktop):
    """An X server of the test's own, which the test may kill; the program
    keeps the desktop's buses. Yields the server and the program's
    environment."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x600x24",
         "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as reader:
        display = ":" + reader.readline().strip()
    yield server, dict(desktop.env, DISPLAY=display)
    if server.poll() is None:
        server.kill()
    server.wait()


@pytest.mark.parametrize("args", [["--question"], ["--entry"]])
@pytest.mark.parametrize("how", [signal.SIGTERM, signal.SIGKILL])
def test_lost_display_is_an_error_not_an_answer(dialog, own_display, args,
                                                how):
    server, env = own_display
    d = dialog(args + ["--text=Still there?"], env=env)
    d.window()
    server.send_signal(how)
    server.wait()
    r = d.finish()
    assert (r.status, r.stdout, r.stderr) == (
        255, b"", b"Vyn-dialogs: lost the connection to the display %s\n" %
        env["DISPLAY"].encode())


@pytest.mark.parametrize("args", [
    ["--list", "--column=a", WIDE_WORD, "--text=" + WIDE_WORD],
    ["--entry", "--text=" + WIDE_WORD],
    ["--info", "--text=" + WIDE_WORD],
])
def test_word_wider_than_the_screen_is_broken_to_fit(dialog, args):
    d = dialog(args)
    d.window()
    assert d.size()[0] <= 1280
    d.key("Escape")
    r = d.finish()
    assert (r.status, r.stdout, r.stderr) == (1, b"", b"")


@pytest.mark.parametrize("args, key, status", [
    (["--info", "--timeout=1"], None, 5),
    (["--entry"], "Escape", 1),
    (["--list", "--column=a", "x"], "Escape", 1),
])
def test_a_very_long_word_opens_quickly_and_the_dialog_answers(dialog, args,
                                                               key, status):
    started = time.monotonic()
    d = dialog(args + ["--text=" + LONG_WORD])
    d.window()
    assert d.size()[0] <= 1280
    if key:
        d.key(key)
    r = d.finish()
    assert time.monotonic() - started < QUICKLY
    assert (r.status, r.stdout, r.stderr) == (status, b"", b"")


def test_a_very_long_progress_line_shows_quickly_and_cancel_answers(dialog):
    d = dialog(["--progress", "--text=Working"], stdin=subprocess.PIPE)
    d.window()
    started = time.monotonic()
    d.process.stdin.write(b"#" + LONG_WORD.encode() + b"\n")
    d.process.stdin.flush()
    d.wait_until(lambda: LONG_WORD in d.labels(), "the long line")
    assert d.size()[0] <= 1280
    d.click("Cancel")
    r = d.finish()
    assert time.monotonic() - started < QUICKLY
    assert (r.status, r.stdout, r.stderr) == (1, b"", b"")


def test_x_error_is_an_error_not_an_answer(program):
    # Unwrapped, this word in the text and in a cell makes the X server
    # refuse the window's drawing memory.
    word = "x" * 5000
    r = program(["--list", "--column=a", word, "--text=" + word, "--no-wrap",
                 "--timeout=10"])
    assert (r.status, r.stdout) == (255, b"")
    assert r.stderr.endswith(
        b"\nVyn-dialogs: X Window System error: "
        b"BadAlloc (insufficient resources for operation)\n")
