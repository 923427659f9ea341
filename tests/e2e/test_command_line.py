"""The command line, run without any display: every case here ends before
the toolkit starts."""

import os
import subprocess

import pytest

from harness import BINARY

USAGE = (
    "Usage: Vyn-dialogs <dialog> [options] [rows...]\n"
    "\n"
    "Shows one dialog for a shell script and reports the answer. Dialogs:\n"
    "  --info | --warning | --error | --question   message dialogs\n"
    '  --progress        read percentages ("NN") and labels ("# text") on stdin\n'
    "  --file-selection  print the chosen path(s) to stdout\n"
    "  --entry           print the entered text to stdout\n"
    "  --list            print the selected row(s) to stdout\n"
    "  --scale           print the chosen value to stdout\n"
    "\n"
    "Common options: --title= --text= --width= --height= --ok-label=\n"
    "  --cancel-label= --timeout= --no-wrap --no-markup\n"
    "--progress:  --percentage= --pulsate --auto-close --auto-kill --no-cancel\n"
    "--file-selection:  --save --directory --multiple --separator= --filename=\n"
    '  --file-filter="Name | *.ext *.ext2" (repeatable) --confirm-overwrite\n'
    "--entry:  --entry-text= --hide-text\n"
    "--list:  --column= (repeatable) --checklist --radiolist --multiple\n"
    "  --print-column=N|ALL --hide-column=N --hide-header --separator=\n"
    "--scale:  --value= --min-value= --max-value= --step=\n"
    "\n"
    "Exit status: 0 OK/yes, 1 cancel/no/closed, 5 timeout, 255 error.\n"
).encode()


def run(args):
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    done = subprocess.run([BINARY, *args], env=env, capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=10)
    return done.returncode, done.stdout, done.stderr


def error(message):
    return (255, b"", b"Vyn-dialogs: " + message.encode() + b"\n")


def test_usage_text_layout():
    status, printed, _ = run(["--help"])
    assert status == 0
    lines = printed.decode().split("\n")[:-1]
    assert len(lines) == 21
    assert lines[2].endswith("Dialogs:")
    for line in lines[4:9]:
        assert line[20] != " " and line[19] == " " and line.startswith("  --")


@pytest.mark.parametrize("args", [
    ["--help"], ["--usage"], ["--help-all"], ["--help="], ["--usage=x"],
    ["--info", "--help"], ["--help", "--bogus"], ["row", "--help-all=1"],
])
def test_help_prints_usage_on_stdout(args):
    assert run(args) == (0, USAGE, b"")


@pytest.mark.parametrize("args", [["--version"], ["--version="],
                                  ["--version=x", "--bogus"]])
def test_version(args):
    assert run(args) == (0, b"Vyn-dialogs\n", b"")


def pipe_without_reader():
    read_end, write_end = os.pipe()
    os.close(read_end)
    return os.fdopen(write_end, "wb")


@pytest.mark.parametrize("args", [["--help"], ["--usage"], ["--help-all"],
                                  ["--version"]])
@pytest.mark.parametrize("open_stdout, closed, message", [
    (lambda: open("/dev/full", "wb"), False,
     b"Vyn-dialogs: cannot write the answer: No space left on device\n"),
    (lambda: open(os.devnull, "wb"), True,
     b"Vyn-dialogs: cannot write the answer: Bad file descriptor\n"),
    (pipe_without_reader, False,
     b"Vyn-dialogs: cannot write the answer: Broken pipe\n"),
    (lambda: open(os.devnull, "wb"), False, b""),
], ids=["full", "closed", "broken-pipe", "dev-null"])
def test_help_and_version_that_cannot_be_written_are_errors(
        args, open_stdout, closed, message):
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    with open_stdout() as stdout:
        done = subprocess.run(
            [BINARY, *args], env=env, stdin=subprocess.DEVNULL, stdout=stdout,
            stderr=subprocess.PIPE, timeout=10,
            preexec_fn=(lambda: os.close(1)) if closed else None)
    assert (done.returncode, done.stderr) == (255 if message else 0, message)


@pytest.mark.parametrize("args", [
    [], ["--title=Only a title"], ["some", "rows"], ["--title", "--info"],
    ["--width=5", "--separator=;", "--column=A"],
])
def test_no_dialog_option_prints_usage_on_stderr(args):
    assert run(args) == (255, b"", USAGE)


# A command line that is valid up to a final unknown option proves that the
# parser accepted everything before it.
@pytest.mark.parametrize("args, result", [
    (["--bogus", "--help"], error("unknown option --bogus")),
    (["--Info"], error("unknown option --Info")),
    (["--bogus=1=2"], error("unknown option --bogus")),
    (["---x"], error("unknown option ---x")),
    (["--=text"], error("unknown option --")),
    (["--info", "--error"], error("only one dialog type can be given")),
    (["--list", "--scale=1"], error("option --scale does not take a value")),
    (["--info=x"], error("option --info does not take a value")),
    (["--no-wrap="], error("option --no-wrap does not take a value")),
    (["--modal=yes"], error("option --modal does not take a value")),
    (["--title"], error("option --title requires a value")),
    (["--info", "--icon"], error("option --icon requires a value")),
    (["--file-filter"], error("option --file-filter requires a value")),
    (["--width=5 "], error("invalid number for --width: 5 ")),
    (["--width=0x10"], error("invalid number for --width: 0x10")),
    (["--width="], error("invalid number for --width: ")),
    (["--height", " "], error("invalid number for --height:  ")),
    (["--timeout=1s"], error("invalid number for --timeout: 1s")),
    (["--hide-column=two"], error("invalid number for --hide-column: two")),
    (["--value=2,5"], error("invalid number for --value: 2,5")),
    (["--step="], error("invalid number for --step: ")),
    (["--min-value=1 "], error("invalid number for --min-value: 1 ")),
    (["--value=nan"], error("invalid number for --value: nan")),
    (["--min-value=-inf"], error("invalid number for --min-value: -inf")),
    (["--max-value", "INFINITY"],
     error("invalid number for --max-value: INFINITY")),
    (["--step=1e999"], error("invalid number for --step: 1e999")),
    (["--scale", "--step=1e308"], error("invalid number for --step: 1e308")),
    (["--step", "-1.8e307"], error("invalid number for --step: -1.8e307")),
    (["--scale", "--max-value=-1e999"],
     error("invalid number for --max-value: -1e999")),
    (["--print-column=All"], error("invalid value for --print-column: All")),
    (["--print-column=0"], error("invalid value for --print-column: 0")),
    (["--print-column=-2"], error("invalid value for --print-column: -2")),
    (["--print-column="], error("invalid value for --print-column: ")),
    (["--print-column=2x"], error("invalid value for --print-column: 2x")),
    (["--info", "--info", "--bogus"], error("unknown option --bogus")),
    (["--width= 5", "--height=+7", "--bogus"], error("unknown option --bogus")),
    (["--width=-5", "--timeout=-3", "--bogus"], error("unknown option --bogus")),
    (["--width=99999999999", "--bogus"], error("unknown option --bogus")),
    (["--value=2.5", "--max-value=1e2", "--step", "-1", "--bogus"],
     error("unknown option --bogus")),
    (["--value=1e308", "--step=1.7e307", "--step=-1.7e307", "--bogus"],
     error("unknown option --bogus")),
    (["--print-column=ALL", "--print-column=all", "--print-column=3",
      "--bogus"], error("unknown option --bogus")),
    (["--title", "--text", "--bogus"], error("unknown option --bogus")),
    (["--title=", "--text=", "--bogus"], error("unknown option --bogus")),
    (["-", "--", "-x", "", "--bogus"], error("unknown option --bogus")),
    (["--modal", "--ellipsize", "--no-selection", "--window-icon=a",
      "--icon-name", "b", "--display=:5", "--class=c", "--name=d",
      "--attach=e", "--width-chars=f", "--bogus"],
     error("unknown option --bogus")),
])
def test_command_line_errors(args, result):
    assert run(args) == result
