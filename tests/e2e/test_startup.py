"""Start-up as a script meets it: closed standard streams, a missing display,
and toolkit options that must not reach the toolkit."""

import os
import subprocess

import pytest

from harness import BINARY


def closing(*fds):
    return lambda: [os.close(fd) for fd in fds]


@pytest.mark.parametrize("closed", [(0,), (1,), (2,), (0, 1, 2)])
def test_closed_standard_streams_become_dev_null(dialog, closed):
    d = dialog(["--question", "--text=Streams"], preexec_fn=closing(*closed))
    d.window()
    for fd in closed:
        assert os.readlink("/proc/%d/fd/%d" % (d.pid, fd)) == "/dev/null"
    d.key("Return")
    assert d.finish().status == 0


@pytest.mark.parametrize("display, shown", [(":987", ":987"), (None, "")])
def test_missing_display_is_an_error_not_an_answer(desktop, display, shown):
    env = dict(desktop.env)
    env.pop("DISPLAY")
    if display:
        env["DISPLAY"] = display
    done = subprocess.run([BINARY, "--question"], env=env, capture_output=True,
                          timeout=10)
    assert (done.returncode, done.stdout, done.stderr) == (
        255, b"", b"Vyn-dialogs: cannot open display: " + shown.encode() + b"\n")


def test_display_option_does_not_reach_the_toolkit(dialog):
    d = dialog(["--info", "--display=:987", "--name=other", "--class=Other"])
    assert d.title() == "Information"
    d.key("Return")
    assert d.finish().status == 0
