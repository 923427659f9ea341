import time

import pytest


def test_question_shows_no_then_yes_and_enter_answers_yes(dialog):
    d = dialog(["--question", "--text=Go on?"])
    assert d.title() == "Question"
    assert d.buttons() == [("No", True), ("Yes", True)]
    assert "Go on?" in d.labels()
    d.key("Return")
    r = d.finish()
    assert (r.status, r.stdout, r.stderr) == (0, b"", b"")


@pytest.mark.parametrize("kind, title", [
    ("--info", "Information"),
    ("--warning", "Warning"),
    ("--error", "Error"),
])
def test_plain_messages_have_one_ok_button_that_answers_zero(dialog, kind, title):
    d = dialog([kind, "--text=Done", "--cancel-label=Ignored"])
    assert d.title() == title
    assert d.buttons() == [("OK", True)]
    d.key("Return")
    r = d.finish()
    assert (r.status, r.stdout, r.stderr) == (0, b"", b"")


@pytest.mark.parametrize("args, press, status", [
    (["--question"], "Escape", 1),
    (["--info"], "Escape", 1),
    (["--question", "--ok-label=_Go", "--cancel-label=_Stay"], "Return", 0),
])
def test_keys_map_to_exit_status(dialog, args, press, status):
    d = dialog(args)
    d.window()
    d.key(press)
    r = d.finish()
    assert (r.status, r.stdout, r.stderr) == (status, b"", b"")


def test_no_button_answers_one(dialog):
    d = dialog(["--question"])
    d.click("No")
    assert d.finish().status == 1


def test_labels_replace_button_texts_in_order(dialog):
    d = dialog(["--question", "--ok-label=_Go", "--cancel-label=_Stay",
                "--title=Pick"])
    assert d.title() == "Pick"
    assert d.buttons() == [("Stay", True), ("Go", True)]
    d.click("Go")
    assert d.finish().status == 0


def test_ok_label_names_the_only_button(dialog):
    d = dialog(["--error", "--ok-label=_Understood"])
    assert d.buttons() == [("Understood", True)]
    d.click("Understood")
    assert d.finish().status == 0


def test_timeout_answers_five_after_its_seconds(dialog):
    start = time.monotonic()
    d = dialog(["--question", "--text=Go on?", "--timeout=1"])
    r = d.finish()
    elapsed = time.monotonic() - start
    assert (r.status, r.stdout, r.stderr) == (5, b"", b"")
    assert 0.7 < elapsed < 8


@pytest.mark.parametrize("timeout", ["0", "-3"])
def test_zero_or_negative_timeout_arms_nothing(dialog, timeout):
    d = dialog(["--info", "--timeout=" + timeout])
    d.window()
    time.sleep(1.5)
    assert d.running()
    d.key("Return")
    assert d.finish().status == 0


@pytest.mark.parametrize("text, shown", [
    ("one\\ntwo", "one\ntwo"),
    ("<b>bold</b>", "bold"),
    ("fish & chips", "fish & chips"),
    ("<b>unclosed", "<b>unclosed"),
    ("a=b=c", "a=b=c"),
    ("", ""),
])
def test_text_is_unescaped_and_shown_as_markup_when_it_parses(dialog, text, shown):
    d = dialog(["--info", "--text=" + text])
    assert d.labels() == [shown]
    d.key("Escape")
    d.finish()


def test_no_markup_shows_tags_literally(dialog):
    d = dialog(["--info", "--no-markup", "--text=<b>bold</b>"])
    assert "<b>bold</b>" in d.labels()


def test_size_options_set_the_default_size(dialog):
    d = dialog(["--info", "--text=Sized", "--width=500", "--height=300"])
    assert d.size() == (500, 300)


@pytest.mark.parametrize("args, unset", [
    (["--info", "--text=x", "--height=200"], "--width=-5"),
    (["--entry", "--width=400"], "--height=-9"),
])
def test_a_size_below_minus_one_counts_as_not_given(dialog, args, unset):
    given = dialog(args)
    odd = dialog(args + [unset])
    assert odd.size() == given.size()
    odd.key("Escape")
    assert odd.finish().stderr == b""


# Every dialog, as the frame sizes them all.
EVERY_DIALOG = [
    ["--info", "--text=x"],
    ["--question", "--text=x"],
    ["--progress"],
    ["--file-selection"],
    ["--entry"],
    ["--list", "--column=A", "a"],
    ["--scale"],
]


@pytest.mark.parametrize("kind", EVERY_DIALOG)
@pytest.mark.parametrize("size, side", [
    (["--width=40000"], 0),
    (["--width=600", "--height=70000"], 1),
])
def test_a_size_beyond_what_x_takes_is_its_largest_quietly(dialog, kind, size,
                                                           side):
    d = dialog(kind + size)
    assert d.size()[side] == 32767
    d.key("Escape")
    r = d.finish()
    assert (r.status, r.stdout, r.stderr) == (1, b"", b"")


def test_the_largest_size_is_in_device_pixels_when_scaled(desktop, dialog):
    d = dialog(["--entry", "--width=40000"],
               env=dict(desktop.env, GDK_SCALE="2"))
    assert d.size()[0] == 32766
    d.key("Escape")
    assert d.finish().stderr == b""


def test_no_wrap_keeps_a_long_text_on_one_line(dialog):
    long_text = "word " * 60
    wrapped = dialog(["--info", "--text=" + long_text])
    unwrapped = dialog(["--info", "--no-wrap", "--text=" + long_text])
    wrapped_width, wrapped_height = wrapped.size()
    unwrapped_width, unwrapped_height = unwrapped.size()
    assert unwrapped_width > wrapped_width
    assert unwrapped_height < wrapped_height


@pytest.mark.parametrize("kind", ["--info", "--entry"])
def test_text_that_is_not_utf8_shows_replacement_without_warnings(dialog, kind):
    d = dialog([kind, b"--text=caf\xe9 <b>ok</b>"])
    assert "caf\ufffd ok" in d.labels()
    d.key("Escape")
    assert d.finish().stderr == b""


# Each dialog's title and buttons; the file chooser has more buttons before
# its own two.
@pytest.mark.parametrize("kind, buttons", [
    (["--question"], ["n\ufffdo", "caf\ufffd"]),
    (["--info"], ["caf\ufffd"]),
    (["--progress", "--text=Working"], ["n\ufffdo", "caf\ufffd"]),
    (["--entry"], ["n\ufffdo", "caf\ufffd"]),
    (["--scale"], ["n\ufffdo", "caf\ufffd"]),
    (["--list", "--column=Name", "a"], ["n\ufffdo", "caf\ufffd"]),
    (["--file-selection"], ["n\ufffdo", "caf\ufffd"]),
])
def test_title_and_labels_that_are_not_utf8_show_replacement(dialog, kind,
                                                              buttons):
    d = dialog(kind + [b"--title=caf\xe9", b"--ok-label=caf\xe9",
                       b"--cancel-label=n\xffo"])
    assert d.title() == "caf\ufffd"
    assert [name for name, _ in d.buttons()][-len(buttons):] == buttons
    d.key("Escape")
    assert d.finish().stderr == b""
