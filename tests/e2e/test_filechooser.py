import os
import time

import pytest

from harness import states, wait_for

LOOK = ["--file-selection"]


@pytest.fixture
def files(tmp_path):
    """A folder of three files."""
    for name in ("a.txt", "b.png", "c.jpg"):
        (tmp_path / name).write_bytes(b"")
    return tmp_path


@pytest.fixture
def folder(files):
    """A folder of three files and two subfolders."""
    for name in ("one", "two"):
        (files / name).mkdir()
    return files


def listed(d, names):
    """The names among `names` that the chooser's file list shows."""
    wanted = {os.fsdecode(n) for n in names}
    return {c.name for c in d.find_all("table cell") if c.name in wanted}


def wait_listed(d, names, expected):
    expected = {os.fsdecode(n) for n in expected}
    wait_for(lambda: listed(d, names) == expected, "the list %r" % expected)


def wait_selected(d, name):
    def probe():
        return any(c.name == name and "selected" in states(c)
                   for c in d.find_all("table cell"))
    wait_for(probe, "%s selected" % name)


def type_name(d, name):
    d.type(name)
    wait_for(lambda: d.text("text") == name, "the typed name " + name)
    # The toolkit's name field refuses OK for a moment after each key press
    # (measured: at once refused, after 0.1 s accepted).
    time.sleep(0.5)


def windows(d):
    return [w for w in d.application() if w is not None]


def press(accessible):
    action = accessible.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "click":
            action.doAction(i)
            return
    raise AssertionError("no click action on " + accessible.name)


def answered(d, status, stdout):
    r = d.finish()
    assert (r.status, r.stdout, r.stderr) == (status, stdout, b"")


@pytest.mark.parametrize("args, title, buttons", [
    ([], "Select a file", ["Cancel", "Open"]),
    (["--save"], "Select a file to save", ["Cancel", "Save"]),
    (["--directory"], "Select a file", ["Cancel", "Open"]),
    (["--save", "--directory"], "Select a file to save", ["Cancel", "Save"]),
    (["--save", "--title=Export", "--ok-label=_Write", "--cancel-label=_Back",
      "--text=Not shown"], "Export", ["Back", "Write"]),
    (["--directory", "--ok-label=_Pick"], "Select a file", ["Cancel", "Pick"]),
])
def test_modes_have_their_titles_and_buttons(dialog, folder, args, title,
                                             buttons):
    d = dialog(LOOK + args + ["--filename=%s" % folder])
    assert d.title() == title
    assert [name for name, _ in d.buttons()][-2:] == buttons
    assert "Not shown" not in d.labels()
    d.key("Escape")
    answered(d, 1, b"")


@pytest.mark.parametrize("name", [
    b"plain.txt", b"with two  spaces.txt", "ünïcödé ✓ 写真.txt".encode(),
    b"-leading-dash", b"--looks-like-an-option", b"caf\xe9 latin-1.raw",
])
def test_open_prints_the_preselected_file_byte_for_byte(dialog, folder, name):
    path = bytes(folder) + b"/" + name
    open(path, "wb").close()
    d = dialog([b"--file-selection", b"--filename", path])
    shown = os.fsdecode(name)
    if "\udce9" in shown:  # the toolkit marks a name it cannot decode
        shown = name.decode("utf-8", "replace") + " (invalid encoding)"
    wait_selected(d, shown)
    d.key("Return")
    answered(d, 0, path + b"\n")


def test_relative_filename_is_taken_against_the_current_folder(dialog, folder):
    d = dialog(LOOK + ["--filename=../b.png"], cwd=folder / "one")
    wait_selected(d, "b.png")
    d.click("Open")
    answered(d, 0, b"%s/b.png\n" % bytes(folder))


@pytest.mark.parametrize("filename, cwd, shown, printed", [
    ("{folder}/new name.txt", None, "new name.txt", "{folder}/new name.txt"),
    ("{folder}/a.txt", None, "a.txt", "{folder}/a.txt"),
    ("out.txt", "{folder}", "out.txt", "{folder}/out.txt"),
    ("one/-out é.txt", "{folder}", "-out é.txt", "{folder}/one/-out é.txt"),
])
def test_save_prints_the_folder_and_the_name(dialog, folder, filename, cwd,
                                             shown, printed):
    # --multiple has no effect in save mode, and must not make the toolkit
    # complain.
    d = dialog(LOOK + ["--save", "--multiple",
                       "--filename=" + filename.format(folder=folder)],
               cwd=cwd and cwd.format(folder=folder))
    assert d.text("text") == shown
    d.key("Return")
    answered(d, 0, (printed.format(folder=folder) + "\n").encode())


def test_save_in_an_existing_folder_starts_with_an_empty_name(dialog, folder):
    d = dialog(LOOK + ["--save", "--filename=%s/one" % folder])
    assert d.text("text") == ""
    type_name(d, "typed.txt")
    d.key("Return")
    answered(d, 0, b"%s/one/typed.txt\n" % bytes(folder))


def test_save_name_that_is_not_utf8_is_shown_with_replacement(dialog, folder):
    d = dialog([b"--file-selection", b"--save",
                b"--filename=%s/caf\xe9.txt" % bytes(folder)])
    assert d.text("text") == "caf\ufffd.txt"
    d.key("Return")
    answered(d, 0, "%s/caf\ufffd.txt\n".encode() % bytes(folder))


def test_confirm_overwrite_asks_before_replacing(dialog, folder):
    d = dialog(LOOK + ["--save", "--confirm-overwrite",
                       "--filename=%s/a.txt" % folder])
    d.window()
    d.key("Return")
    alert = wait_for(lambda: next((w for w in windows(d)
                                   if w.getRoleName() == "alert"), None),
                     "the overwrite question")
    assert d.running()
    press(next(b for b in d.find_all("push button", root=alert)
               if b.name == "Replace"))
    answered(d, 0, b"%s/a.txt\n" % bytes(folder))


def test_folder_mode_answers_the_folder_it_shows(dialog, folder):
    d = dialog(LOOK + ["--directory", "--filename=%s/one" % folder])
    d.window()
    d.click("Open")
    answered(d, 0, b"%s/one\n" % bytes(folder))


def test_create_folder_mode_prints_a_typed_new_folder(dialog, folder):
    d = dialog(LOOK + ["--save", "--directory", "--filename=%s" % folder])
    wait_listed(d, ["one", "two"], ["one", "two"])
    type_name(d, "fresh")
    d.key("Return")
    answered(d, 0, b"%s/fresh\n" % bytes(folder))


@pytest.mark.parametrize("args, separator", [
    ([], b"|"),
    (["--separator=;"], b";"),
    (["--separator= and "], b" and "),
])
def test_multiple_files_are_joined_by_the_separator(dialog, files, args,
                                                    separator):
    d = dialog(LOOK + ["--multiple", "--filename=%s/a.txt" % files] + args)
    wait_selected(d, "a.txt")
    d.key("ctrl+a")
    d.key("Return")
    expected = separator.join(b"%s/%s" % (bytes(files), n)
                              for n in (b"a.txt", b"b.png", b"c.jpg"))
    answered(d, 0, expected + b"\n")


def test_multiple_folders_are_joined_by_the_separator(dialog, folder):
    d = dialog(LOOK + ["--directory", "--multiple", "--separator=;",
                       "--filename=%s" % folder])
    wait_listed(d, ["one", "two"], ["one", "two"])
    d.key("ctrl+a")
    d.key("Return")
    answered(d, 0, b"%s/one;%s/two\n" % (bytes(folder), bytes(folder)))


def test_without_multiple_only_one_file_is_answered(dialog, files):
    d = dialog(LOOK + ["--filename=%s/a.txt" % files])
    wait_selected(d, "a.txt")
    d.key("ctrl+a")
    d.key("Return")
    r = d.finish()
    assert r.status == 0 and r.stdout.count(b"\n") == 1
    assert r.stdout.count(b"/") == bytes(files).count(b"/") + 1


@pytest.mark.parametrize("args, ok", [
    ([], "Open"),
    (["--save"], "Save"),
    (["--save", "--directory"], "Save"),
])
def test_ok_with_nothing_chosen_answers_nothing(dialog, tmp_path, args, ok):
    d = dialog(LOOK + args + ["--filename=%s" % tmp_path])
    d.window()
    d.click(ok)
    time.sleep(1)
    assert d.running()
    d.key("Escape")
    answered(d, 1, b"")


@pytest.mark.parametrize("args, act, status", [
    ([], lambda d: d.key("Escape"), 1),
    ([], lambda d: d.click("Cancel"), 1),
    (["--timeout=2"], lambda d: None, 5),
], ids=["escape", "cancel", "timeout"])
def test_no_answer_prints_nothing_even_with_a_selection(dialog, files, args,
                                                        act, status):
    d = dialog(LOOK + args + ["--filename=%s/a.txt" % files])
    wait_selected(d, "a.txt")
    act(d)
    answered(d, status, b"")


FILES = ["a.txt", "b.png", "c.jpg", "one", "two"]


@pytest.mark.parametrize("filters, current, menu, shown", [
    (["Images | *.png *.jpg", "Text|*.txt"], "Images", ["Images", "Text"],
     ["b.png", "c.jpg", "one", "two"]),
    (["Everything"], "Everything", ["Everything"], FILES),
    ([" | *.txt"], " | *.txt", [" | *.txt"], ["a.txt", "one", "two"]),
    (["Odd|*.t|xt *.png"], "Odd", ["Odd"], ["b.png", "one", "two"]),
])
def test_first_filter_is_current_and_limits_the_list(dialog, folder, filters,
                                                    current, menu, shown):
    args = LOOK + ["--filename=%s" % folder]
    for f in filters:
        args += ["--file-filter", f]
    d = dialog(args)
    wait_listed(d, FILES, shown)
    combo = d.find("combo box")
    assert combo.name == current
    assert [m.name for m in d.find_all("menu item", root=combo,
                                       showing=False)] == menu
    d.key("Escape")
    answered(d, 1, b"")


def snapshot(folder):
    """Every entry of the folder with its contents and modification time."""
    return {entry.name: (entry.is_file() and open(entry.path, "rb").read(),
                         entry.stat().st_mtime_ns)
            for entry in os.scandir(folder)}


@pytest.mark.parametrize("args, filename, box_says", [
    (["--confirm-overwrite"], "{folder}/a.txt", "already exists"),
    (["--directory"], "{folder}/a.txt", "could not be created"),
    # No one, root included, can make a folder there.
    (["--directory"], "/proc/vyn-dialogs-new", "could not be created"),
], ids=["replace", "folder-over-file", "folder-not-made"])
def test_timeout_ends_the_run_over_the_toolkits_box(dialog, files, args,
                                                    filename, box_says):
    (files / "a.txt").write_bytes(b"kept\n")
    before = snapshot(files)
    d = dialog(LOOK + ["--save", "--timeout=5",
                       "--filename=" + filename.format(folder=files)] + args)
    d.window()
    d.key("Return")
    box = wait_for(lambda: next((w for w in windows(d)
                                 if w.getRoleName() == "alert"), None),
                   "the toolkit's box")
    assert any(box_says in label.name
               for label in d.find_all("label", root=box))
    assert d.running()
    # The box runs a loop of its own; the timeout must end it too, and the
    # closed box must not go on to do what it asked about.
    answered(d, 5, b"")
    assert snapshot(files) == before


# The chooser sizes itself when it opens (here 1096 x 822); what is asked
# must hold over that, and the window must be centred for it. A dimension
# not asked for keeps the chooser's own, which is not the 800 x 500 of the
# fallback.
@pytest.mark.parametrize("args, size", [
    ([], (800, 500)),
    (["--width=900", "--height=600"], (900, 600)),
    (["--width=900"], (900, None)),
    (["--width=-5", "--height=600"], (None, 600)),
    (["--save", "--directory"], (800, 500)),
])
def test_the_window_takes_the_asked_size_centred(dialog, tmp_path, args,
                                                 size):
    d = dialog(LOOK + args + ["--filename=%s" % tmp_path])

    def asked():
        return all(want is None or got == want
                   for want, got in zip(size, d.size()))
    d.wait_until(asked, "the size %r" % (size,))
    x, y, width, height = d.geometry()
    for want, got, fallback in zip(size, (width, height), (800, 500)):
        if want is None:
            assert got != fallback
    screen_width, screen_height = d.desktop.screen_size()
    assert (x, y) == ((screen_width - width) // 2,
                      (screen_height - height) // 2)
    d.key("Escape")
    answered(d, 1, b"")


# Each fault below comes from a race between the toolkit and the keyboard
# and shows in some runs only, so each case is run again.
RUNS = 8


# A hundred names that start alike: the folder loads late enough for the
# fault to show in nearly every run.
PHOTOS = ["photos/img%03d.jpg" % i for i in range(100)]


@pytest.mark.parametrize("entries, shown, args", [
    (["only.txt"], ["only.txt"], ["--save"]),
    (PHOTOS, ["img000.jpg", "img001.jpg"],
     ["--save", "--filename={folder}/photos"]),
    (["only/"], ["only"], ["--save", "--directory"]),
], ids=["one-file", "names-with-a-common-start", "one-folder"])
def test_save_name_field_proposes_no_existing_name(dialog, tmp_path, entries,
                                                   shown, args):
    # The name field completes names from its folder, which may finish
    # loading after the window has taken the keyboard focus. Nobody typed, so
    # Enter, whether it comes before or after the folder has loaded, answers
    # nothing.
    for entry in entries:
        path = tmp_path / entry
        path.parent.mkdir(exist_ok=True)
        if entry.endswith("/"):
            path.mkdir()
        else:
            path.write_bytes(b"")
    args = [arg.format(folder=tmp_path) for arg in args]
    for _ in range(RUNS):
        d = dialog(LOOK + args, cwd=tmp_path)
        d.window()
        d.key("Return")
        wait_listed(d, shown, shown)
        time.sleep(0.3)
        assert (d.running(), d.text("text")) == (True, "")
        d.key("Escape")
        answered(d, 1, b"")


def test_keys_typed_right_after_ctrl_l_reach_the_location(dialog, files):
    # Without --filename the chooser opens on its recent files, where the
    # location bar is hidden until Ctrl+L brings it. The path follows at
    # once, as from a quick hand.
    path = "%s/b.png" % files
    for _ in range(RUNS):
        d = dialog(LOOK, cwd=files)
        d.window()
        d.focus()
        d.desktop.xdotool("key", "--clearmodifiers", "--delay", "1", "ctrl+l",
                          "type", "--delay", "15", path)
        time.sleep(0.5)
        assert d.text("text") == path
        d.key("Return")
        answered(d, 0, path.encode() + b"\n")
