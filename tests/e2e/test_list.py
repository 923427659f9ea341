"""The list dialog as a script meets it: rows from the command line, check
and radio lists, selection, and the line printed on OK."""

import os
import time

import pytest

NO_COLUMN = b"Vyn-dialogs: --list requires --column\n"
NO_TEXT_COLUMN = (b"Vyn-dialogs: --checklist/--radiolist need a toggle column "
                  b"followed by at least one more\n")

# Three rows of a check or radio list whose first and third rows start on.
TOGGLED = ["--column=On", "--column=Name", "--column=Size",
           "TRUE", "a", "1", "no", "b", "2", "1", "c", "3"]


def ok(d):
    d.click("OK")
    return d.finish()


def settle():
    time.sleep(0.3)


def answer_with_keys(d, keys):
    """Presses the keys one by one and returns (status, stdout, stderr)."""
    for key in keys:
        d.key(key)
        settle()
    r = d.finish()
    return r.status, r.stdout, r.stderr


@pytest.mark.parametrize("args, message", [
    (["--list"], NO_COLUMN),
    (["--list", "--checklist", "a", "b"], NO_COLUMN),
    (["--list", "--radiolist", "--column=On", "TRUE"], NO_TEXT_COLUMN),
    (["--list", "--checklist", "--column=On"], NO_TEXT_COLUMN),
    (["--list", "--checklist", "--radiolist", "--column=On"], NO_TEXT_COLUMN),
])
def test_column_errors_end_at_once_with_255(program, args, message):
    r = program(args, timeout=10)
    assert (r.status, r.stdout, r.stderr) == (255, b"", message)


def test_frame_title_buttons_label_and_fallback_size(dialog):
    d = dialog(["--list", "--text=Pick <b>one</b>", "--column=Name", "a"])
    assert d.title() == "Select items from the list"
    assert d.buttons() == [("Cancel", True), ("OK", True)]
    assert "Pick one" in d.labels()
    assert d.size() == (400, 300)


def test_width_alone_sets_no_fallback_size(dialog):
    d = dialog(["--list", "--width=520", "--column=Name", "a"])
    assert d.size()[0] == 520


@pytest.mark.parametrize("args, rows", [
    (["--column=A", "--column=B", "1", "2", "3", "4", "5"],
     [["1", "2"], ["3", "4"]]),
    (["--column=A"], []),
    (["--column=A", "--column=B", "lone"], []),
    (["--checklist"] + TOGGLED[:3] + ["TRUE", "1", "x", "1", "true", "y"],
     [[True, "1", "x"], [True, "true", "y"]]),
])
def test_whole_rows_are_made_from_the_cells(dialog, args, rows):
    d = dialog(["--list"] + args)
    assert d.table() == rows


@pytest.mark.parametrize("form, states", [
    (["--checklist"], [True, True, False, True]),
    (["--radiolist"], [True, False, False, False]),
    (["--checklist", "--radiolist"], [True, False, False, False]),
])
def test_toggle_cells_start_on_for_true_and_one(dialog, form, states):
    d = dialog(["--list", *form, "--column=On", "--column=N",
                "TRUE", "a", "1", "b", "yes", "c", "true", "d"])
    assert [row[0] for row in d.table()] == states


@pytest.mark.parametrize("form, clicks, states, printed", [
    # A check list inverts the clicked row alone.
    (["--checklist"], [1, 0], [False, True, True], b"b|c\n"),
    # A radio list moves its one on row, and clicking it keeps it on.
    (["--radiolist"], [1, 1], [False, True, False], b"b\n"),
    (["--checklist", "--radiolist"], [2, 0, 2], [False, False, True],
     b"c\n"),
])
def test_clicking_toggles_and_ok_prints_the_rows_that_are_on(
        dialog, form, clicks, states, printed):
    d = dialog(["--list", *form, *TOGGLED])
    for row in clicks:
        d.click_cell(row, 0)
        settle()
        assert d.running(), "a click on a toggle must not answer the dialog"
    assert [row[0] for row in d.table()] == states
    r = ok(d)
    assert (r.status, r.stdout, r.stderr) == (0, printed, b"")


@pytest.mark.parametrize("options, printed", [
    # Without --print-column the first text column is printed.
    ([], b"a|c\n"),
    (["--print-column=2"], b"a|c\n"),
    (["--print-column=3"], b"1|3\n"),
    (["--print-column=ALL"], b"a|1|c|3\n"),
    (["--print-column=all", "--separator=, "], b"a, 1, c, 3\n"),
    (["--print-column=4"], b"|\n"),
    (["--hide-column=1", "--print-column=2"], b"a|c\n"),
    (["--hide-column=3", "--hide-column=9", "--print-column=ALL"],
     b"a|1|c|3\n"),
    (["--hide-header"], b"a|c\n"),
])
def test_check_list_output(dialog, options, printed):
    d = dialog(["--list", "--checklist", *options, *TOGGLED])
    d.window()
    r = ok(d)
    assert (r.status, r.stdout, r.stderr) == (0, printed, b"")


def test_hidden_columns_are_not_shown(dialog):
    d = dialog(["--list", "--checklist", "--hide-column=1", *TOGGLED])
    assert d.table() == [["a", "1"], ["b", "2"], ["c", "3"]]


def test_radio_list_keeps_the_first_row_that_is_on(dialog):
    d = dialog(["--list", "--radiolist", "--print-column=ALL", *TOGGLED])
    assert [row[0] for row in d.table()] == [True, False, False]
    r = ok(d)
    assert (r.status, r.stdout) == (0, b"a|1\n")


def test_nothing_on_prints_an_empty_line(dialog):
    d = dialog(["--list", "--checklist", "--column=On", "--column=N",
                "no", "a", "FALSE", "b"])
    d.window()
    r = ok(d)
    assert (r.status, r.stdout, r.stderr) == (0, b"\n", b"")


PLAIN = ["--column=Name", "--column=Size", "a", "1", "b", "2", "c", "3"]


@pytest.mark.parametrize("options, printed", [
    (["--multiple"], b"a|c\n"),
    (["--multiple", "--print-column=ALL"], b"a|1|c|3\n"),
    (["--multiple", "--print-column=2", "--separator=;"], b"1;3\n"),
    (["--multiple", "--print-column=5"], b"|\n"),
])
def test_plain_list_prints_the_selected_rows(dialog, options, printed):
    d = dialog(["--list", *options, *PLAIN])
    d.click_cell(0, 1)
    d.click_cell(2, 0, modifier="ctrl")
    settle()
    assert d.selected_rows() == [0, 2]
    r = ok(d)
    assert (r.status, r.stdout, r.stderr) == (0, printed, b"")


@pytest.mark.parametrize("args, printed", [
    (PLAIN, b"c\n"),
    # The selection of a check list is not its answer: its rows that are on.
    (["--checklist", "--multiple", *TOGGLED], b"a|c\n"),
])
def test_selection_is_single_without_multiple_and_in_check_lists(
        dialog, args, printed):
    d = dialog(["--list", *args])
    d.click_cell(0, 1)
    d.click_cell(2, 1, modifier="ctrl")
    settle()
    assert d.selected_rows() == [2]
    r = ok(d)
    assert (r.status, r.stdout, r.stderr) == (0, printed, b"")


def test_plain_list_with_nothing_selected_prints_an_empty_line(dialog):
    d = dialog(["--list", "--multiple", *PLAIN])
    d.window()
    assert d.selected_rows() == []
    r = ok(d)
    assert (r.status, r.stdout, r.stderr) == (0, b"\n", b"")


@pytest.mark.parametrize("options, keys", [
    ([], []),
    # Of a multiple selection, the row double-clicked alone stays chosen.
    (["--multiple"], ["ctrl+a"]),
])
def test_double_click_on_a_row_answers_ok(dialog, options, keys):
    d = dialog(["--list", "--print-column=ALL", *options, *PLAIN])
    d.click_cell(0, 1)
    settle()
    for key in keys:
        d.key(key)
        settle()
    d.click_cell(1, 1, double=True)
    r = d.finish()
    assert (r.status, r.stdout, r.stderr) == (0, b"b|2\n", b"")


def test_double_click_in_a_check_list_prints_what_is_on(dialog):
    d = dialog(["--list", "--checklist", *TOGGLED])
    d.click_cell(1, 1, double=True)
    r = d.finish()
    assert (r.status, r.stdout, r.stderr) == (0, b"a|c\n", b"")


@pytest.mark.parametrize("args, keys, printed", [
    (PLAIN, ["Down", "Return"], b"b\n"),
    # Enter answers a check or radio list rather than flipping the cursor
    # row's toggle; Space flips it.
    (["--checklist", *TOGGLED], ["Return"], b"a|c\n"),
    (["--checklist", *TOGGLED], ["space", "Return"], b"c\n"),
    (["--radiolist", *TOGGLED], ["Down", "space", "Return"], b"b\n"),
    # With no row, Enter still answers through the default button.
    (["--checklist", "--column=On", "--column=Name"], ["Return"], b"\n"),
])
def test_keyboard_toggles_with_space_and_answers_with_enter(
        dialog, args, keys, printed):
    d = dialog(["--list", *args])
    d.window()
    settle()
    assert answer_with_keys(d, keys) == (0, printed, b"")


@pytest.mark.parametrize("keys, printed", [
    (["ctrl+a", "Return"], b"a|b|c\n"),
    (["shift+Down", "KP_Enter"], b"a|b\n"),
    (["Down", "ctrl+space", "Return"], b"\n"),
])
def test_enter_answers_a_multiple_list_with_every_selected_row(
        dialog, keys, printed):
    d = dialog(["--list", "--multiple", *PLAIN])
    d.click_cell(0, 0)
    settle()
    assert answer_with_keys(d, keys) == (0, printed, b"")


def test_long_answer_into_a_non_blocking_pipe_is_written_whole(dialog):
    """A script runner may hand over standard output non-blocking; a reader
    that comes late must still get the whole answer."""
    rows = ["row-%05d" % n for n in range(20000)]
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    with os.fdopen(read_end, "rb") as reader:
        try:
            d = dialog(["--list", "--multiple", "--column=Name", *rows],
                       stdout=write_end)
        finally:
            os.close(write_end)
        d.click_cell(0, 0)
        settle()
        d.key("ctrl+a")
        settle()
        d.key("Return")
        time.sleep(2)
        printed = reader.read()
    r = d.finish()
    assert (r.status, r.stderr) == (0, b"")
    assert printed == "|".join(rows).encode() + b"\n"


@pytest.mark.parametrize("act, status", [
    (lambda d: d.click("Cancel"), 1),
    (lambda d: d.key("Escape"), 1),
    (lambda d: None, 5),
])
def test_cancel_close_and_timeout_print_nothing(dialog, act, status):
    d = dialog(["--list", "--checklist", "--timeout=2", *TOGGLED])
    d.window()
    act(d)
    r = d.finish()
    assert (r.status, r.stdout, r.stderr) == (status, b"", b"")


def test_markup_and_escapes_in_cells_and_titles_stay_as_written(dialog):
    d = dialog(["--list", "--print-column=ALL", "--multiple",
                "--column=<b>Name</b>", "--column=a\\nb",
                "<i>x</i>", "1\\n2 & 3"])
    headers = [h.name for h in d.find_all("table column header")]
    assert headers == ["<b>Name</b>", "a\\nb"]
    assert d.table() == [["<i>x</i>", "1\\n2 & 3"]]
    d.click_cell(0, 0)
    r = ok(d)
    assert (r.status, r.stdout, r.stderr) == (0, b"<i>x</i>|1\\n2 & 3\n", b"")


def test_hide_header_hides_the_column_titles(dialog):
    d = dialog(["--list", "--hide-header", *PLAIN])
    assert d.table() == [["a", "1"], ["b", "2"], ["c", "3"]]
    assert d.find_all("table column header") == []


def test_invalid_utf8_is_shown_replaced_and_printed_as_given(dialog):
    # "\udcff" is the byte 0xff on the command line.
    d = dialog(["--list", "--print-column=ALL", "--multiple",
                "--column=T\udcff", "--column=U", "x\udcffy", "caf\udcc3"])
    assert [h.name for h in d.find_all("table column header")] == [
        "T\ufffd", "U"]
    assert d.table() == [["x\ufffdy", "caf\ufffd"]]
    d.click_cell(0, 0)
    r = ok(d)
    assert (r.status, r.stdout, r.stderr) == (0, b"x\xffy|caf\xc3\n", b"")
