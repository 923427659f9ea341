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

    def link(fd):
        return os.readlink("/proc/%d/fd/%d" % (d.pid, fd))
    for fd in closed:
        # Descriptor 1 carries standard error; the answer keeps its own.
        assert link(fd) == (link(2) if fd == 1 else "/dev/null")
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


def redirecting_to_null(fd):
    return lambda: os.dup2(os.open(os.devnull, os.O_WRONLY), fd)


def start_answering(dialog, args, tmp_path, **kwargs):
    """Starts a dialog of ANSWERING and presses Enter once it is ready."""
    d = dialog([a.format(tmp=tmp_path) for a in args], **kwargs)
    d.window()
    if "--save" in args:  # the name field is filled in after the window
        d.wait_until(lambda: d.text() == "out.txt", "the name field")
    d.key("Return")
    return d.finish()


# Each dialog that answers on stdout, started so that Enter answers it.
ANSWERING = [
    ["--entry", "--entry-text=answer"],
    ["--list", "--column=a", "row"],
    ["--scale", "--value=3"],
    ["--file-selection", "--save", "--filename={tmp}/out.txt"],
]


@pytest.mark.parametrize("args", ANSWERING)
def test_answer_to_a_closed_stdout_is_an_error(dialog, tmp_path, args):
    r = start_answering(dialog, args, tmp_path, preexec_fn=closing(1))
    assert (r.status, r.stderr) == (
        255, b"Vyn-dialogs: cannot write the answer: Bad file descriptor\n")


@pytest.mark.parametrize("args", ANSWERING)
def test_answer_that_the_script_sends_to_dev_null_is_an_answer(
        dialog, tmp_path, args):
    r = start_answering(dialog, args, tmp_path,
                        preexec_fn=redirecting_to_null(1))
    assert (r.status, r.stderr) == (0, b"")
