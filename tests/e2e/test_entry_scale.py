import time

import pytest


def answered(d):
    r = d.finish()
    return r.status, r.stdout, r.stderr


# -- entry --------------------------------------------------------------------

def test_entry_shows_its_frame_and_enter_answers_the_typed_text(dialog):
    d = dialog(["--entry", "--text=Name of the album:"])
    assert d.title() == "Add a new entry"
    assert "Name of the album:" in d.labels()
    assert d.buttons() == [("Cancel", True), ("OK", True)]
    assert not d.resizable()
    d.type("Winter 2026 – Bergün")
    d.wait_until(lambda: d.text() == "Winter 2026 – Bergün", "the typed text")
    d.key("Return")
    assert answered(d) == (0, "Winter 2026 – Bergün\n".encode(), b"")


def test_entry_text_is_taken_unchanged_and_printed_without_an_edit(dialog):
    d = dialog(["--entry", "--entry-text=a\\nb <i>&amp;", "--title=Rename"])
    assert d.title() == "Rename"
    assert d.text() == "a\\nb <i>&amp;"
    d.click("OK")
    assert answered(d) == (0, b"a\\nb <i>&amp;\n", b"")


def test_entry_text_that_is_not_utf8_is_shown_repaired_without_warnings(dialog):
    d = dialog(["--entry", b"--entry-text=caf\xe9"])
    assert d.text() == "caf\ufffd"
    d.click("OK")
    assert answered(d) == (0, "caf\ufffd\n".encode(), b"")


# The entry holds 65534 bytes of text, counted after bytes that are not UTF-8
# have become three-byte replacement characters: (chunk, times) given.
@pytest.mark.parametrize("chunk, times, held", [
    (b"a", 65534, b"a"),
    ("é".encode(), 32767, "é".encode()),
    (b"\xe9", 21844, "\ufffd".encode()),
])
def test_entry_text_up_to_the_limit_is_printed_whole(dialog, chunk, times,
                                                     held):
    d = dialog(["--entry", b"--entry-text=" + chunk * times])
    d.window()
    d.key("Return")
    assert answered(d) == (0, held * times + b"\n", b"")


@pytest.mark.parametrize("chunk, times", [
    (b"a", 65535), (b"a", 70000), ("é".encode(), 32768), (b"\xe9", 21845),
])
def test_entry_text_beyond_the_limit_is_refused(program, chunk, times):
    # The timeout ends a dialog that should not have opened.
    r = program(["--entry", "--timeout=1", b"--entry-text=" + chunk * times])
    assert (r.status, r.stdout, r.stderr) == (
        255, b"", b"Vyn-dialogs: --entry-text is longer than 65534 bytes\n")


def test_empty_entry_prints_an_empty_line(dialog):
    d = dialog(["--entry"])
    d.window()
    d.click("OK")
    assert answered(d) == (0, b"\n", b"")


def test_hidden_text_shows_no_character_but_prints_the_real_text(dialog):
    d = dialog(["--entry", "--hide-text"])
    d.type("s3cret")
    d.wait_until(lambda: len(d.text("password text")) == 6, "six characters")
    assert not set(d.text("password text")) & set("s3cret")
    assert d.find_all("text") == []
    d.key("Return")
    assert answered(d) == (0, b"s3cret\n", b"")


def test_entry_has_no_fallback_size_but_takes_the_size_options(dialog):
    natural = dialog(["--entry"])
    sized = dialog(["--entry", "--width=400", "--height=300"])
    assert natural.size()[0] < 350
    assert sized.size() == (400, 300)


# -- scale --------------------------------------------------------------------

def test_scale_defaults_run_from_0_to_100_by_1_and_ok_prints_0(dialog):
    d = dialog(["--scale", "--text=Quality:"])
    assert d.title() == "Select a value"
    assert "Quality:" in d.labels()
    assert d.buttons() == [("Cancel", True), ("OK", True)]
    value = d.find("slider").queryValue()
    assert (value.minimumValue, value.maximumValue, value.currentValue,
            value.minimumIncrement) == (0, 100, 0, 1)
    d.key("Return")
    assert answered(d) == (0, b"0\n", b"")


# The slider starts on the number that OK prints: truncated toward zero, and
# the nearest whole number inside the range. What it draws (its accessible
# description), its value and the answer agree.
@pytest.mark.parametrize("args, start, printed", [
    (["--value=150"], 100, b"100\n"),
    (["--value=-5"], 0, b"0\n"),
    (["--value=2.7"], 2, b"2\n"),
    (["--value=-2.7", "--min-value=-10"], -2, b"-2\n"),
    (["--value=-0.4", "--min-value=-1"], 0, b"0\n"),
    (["--value=0.3", "--min-value=1.5"], 2, b"2\n"),
    (["--value=150", "--max-value=99.5"], 99, b"99\n"),
    (["--value=1e12", "--max-value=1e12"], 1e12, b"2147483647\n"),
    (["--value=-1e12", "--min-value=-1e12"], -1e12, b"-2147483648\n"),
    (["--min-value=5", "--max-value=5"], 5, b"5\n"),
])
def test_scale_starts_on_the_value_that_it_prints(dialog, args, start, printed):
    d = dialog(["--scale", *args])
    slider = d.find("slider")
    assert (slider.queryValue().currentValue, slider.description) == (
        start, "%.0f" % start)
    d.click("OK")
    assert answered(d) == (0, printed, b"")


@pytest.mark.parametrize("args, message", [
    (["--min-value=10", "--max-value=5", "--value=7"],
     "--min-value 10 is above --max-value 5"),
    (["--max-value=-1"], "--min-value 0 is above --max-value -1"),
    (["--min-value=0.1", "--max-value=-2.5e-3"],
     "--min-value 0.1 is above --max-value -0.0025"),
])
def test_a_minimum_above_the_maximum_is_an_error(program, args, message):
    r = program(["--scale", *args])
    assert (r.status, r.stdout, r.stderr) == (
        255, b"", b"Vyn-dialogs: " + message.encode() + b"\n")


@pytest.mark.parametrize("keys, moved", [
    (["Right"], 3),
    (["Right", "Right", "Left"], 3),
    (["Left"], -3),
    (["Page_Down"], 30),
    (["Page_Up"], -30),
    (["Page_Down", "Right", "Page_Down"], 63),
])
def test_keys_move_the_slider_by_the_step_and_ten_steps(dialog, keys, moved):
    d = dialog(["--scale", "--step=3", "--value=100", "--max-value=1000"])
    assert d.value("slider") == 100
    for key in keys:
        before = d.value("slider")
        d.key(key)
        d.wait_until(lambda: d.value("slider") != before, "the slider to move")
    assert d.value("slider") == 100 + moved
    d.key("Return")
    assert answered(d) == (0, b"%d\n" % (100 + moved), b"")


@pytest.mark.parametrize("args, size", [
    ([], (350, None)),
    (["--height=200"], (350, None)),
    (["--width=500"], (500, None)),
    (["--width=500", "--height=200"], (500, 200)),
])
def test_scale_is_350_wide_unless_a_width_is_given(dialog, args, size):
    d = dialog(["--scale", *args])
    width, height = d.size()
    assert width == size[0]
    if size[1] is None:
        assert height < 200
    else:
        assert height == size[1]
    assert not d.resizable()


# -- answers that print nothing -----------------------------------------------

def edit(d, kind):
    if kind == "--entry":
        d.type("typed")
        d.wait_until(lambda: d.text() == "typed", "the typed text")
    else:
        d.key("Right")
        d.wait_until(lambda: d.value("slider") == 1, "the slider to move")


@pytest.mark.parametrize("kind", ["--entry", "--scale"])
@pytest.mark.parametrize("answer, status", [
    ("Cancel", 1),
    ("Escape", 1),
])
def test_cancel_and_escape_print_nothing(dialog, kind, answer, status):
    d = dialog([kind])
    edit(d, kind)
    if answer == "Cancel":
        d.click("Cancel")
    else:
        d.key("Escape")
    assert answered(d) == (status, b"", b"")


@pytest.mark.parametrize("kind", ["--entry", "--scale"])
def test_timeout_prints_nothing_after_an_edit(dialog, kind):
    start = time.monotonic()
    d = dialog([kind, "--timeout=2"])
    edit(d, kind)
    assert answered(d) == (5, b"", b"")
    assert 1.5 < time.monotonic() - start < 10


def test_labels_rename_the_buttons_only(dialog):
    d = dialog(["--scale", "--value=7", "--ok-label=_Apply",
                "--cancel-label=_Back"])
    assert d.buttons() == [("Back", True), ("Apply", True)]
    d.click("Apply")
    assert answered(d) == (0, b"7\n", b"")


@pytest.mark.parametrize("kind", ["--entry", "--scale"])
def test_an_answer_that_cannot_be_written_is_an_error(dialog, kind):
    from harness import BINARY
    d = dialog(["-c", 'exec "$0" "$@" >/dev/full', BINARY, kind],
               executable="/bin/sh", argv0="sh")
    d.window()
    d.key("Return")
    assert answered(d) == (
        255, b"", b"Vyn-dialogs: cannot write the answer: "
                  b"No space left on device\n")
