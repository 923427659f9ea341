"""Vyn's look as a person sees it: the program copied into a program
directory of its own with options files and style sheets, its window read
back from screenshots."""

import os
import resource
import shutil
import subprocess

import pytest

from harness import BINARY, wait_for

# A base sheet that paints the message dialog with one of the colours that
# the program defines from the options files.
PAINT_WITH = "messagedialog, dialog, window { background-color: @%s; }\n"
GREEN, MAGENTA, RED = (10, 200, 30), (200, 0, 200), (220, 20, 20)


def literal_paint(rgb):
    return "messagedialog { background-color: rgb(%d,%d,%d); }\n" % rgb


def colours(rgb_name, rgb):
    return "[Theme Colors]\n%s=%d;%d;%d\n" % ((rgb_name,) + rgb)


class Install:
    """A copy of the program in a fresh directory, with its own user settings
    directory named by VYN_SETTINGS."""

    def __init__(self, root, desktop, name="prog"):
        self.root = root
        self.dir = root / name
        self.dir.mkdir(parents=True)
        self.user = root / (name + "-user")
        self.binary = self.dir / "Vyn-dialogs"
        shutil.copy2(BINARY, self.binary)
        self.env = dict(desktop.env, VYN_SETTINGS=str(self.user))

    def write(self, relative, text, base=None):
        path = (base or self.dir) / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
        return path


@pytest.fixture
def install(tmp_path, desktop):
    return lambda name="prog": Install(tmp_path, desktop, name)


def show(dialog, installed, args=("--info", "--text=Look"), **kwargs):
    kwargs.setdefault("env", installed.env)
    kwargs.setdefault("executable", str(installed.binary))
    return dialog(list(args), **kwargs)


def settled(d):
    """The window's pixels once two screenshots in a row agree."""
    d.window()
    last = [d.desktop.pixels(d.window_id())]

    def probe():
        shot = d.desktop.pixels(d.window_id())
        same = shot == last[0]
        last[0] = shot
        return shot if same else None
    return wait_for(probe, "the window to be drawn")


def background(d):
    return settled(d).most_common()


def painted(d, rgb):
    """Waits until the window's main colour is rgb; fails with what it is."""
    try:
        return wait_for(lambda: background(d) == rgb, "the colour %r" % (rgb,),
                        timeout=10)
    except AssertionError:
        raise AssertionError("window painted %r, not %r" % (background(d), rgb))


def close_quietly(d):
    d.key("Return")
    r = d.finish()
    assert (r.status, r.stdout, r.stderr) == (0, b"", b"")


def luminance(rgb):
    return (0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2]) / 255


def test_without_files_the_dialog_is_dark(dialog, install):
    d = show(dialog, install())
    assert luminance(background(d)) < 0.3
    close_quietly(d)


@pytest.mark.parametrize("name, options, shown", [
    ("Vyn-bg", colours("Background", GREEN), GREEN),
    ("Vyn-fg", colours("Foreground", MAGENTA), MAGENTA),
    ("Vyn-hl", colours("Highlight", RED), RED),
    ("Vyn-bg", None, (72, 72, 72)),
    ("Vyn-dark", None, (7, 7, 7)),
    ("Vyn-dark", colours("Background", (50, 50, 50)), (100, 100, 100)),
    ("Vyn-dark", colours("Background", (128, 128, 128)), (25, 25, 25)),
])
def test_options_colours_reach_the_base_sheet(dialog, install, name, options,
                                              shown):
    installed = install()
    installed.write("themes/_Vyn.css", PAINT_WITH % name)
    if options:
        installed.write("options", options)
    d = show(dialog, installed)
    painted(d, shown)
    close_quietly(d)


@pytest.mark.parametrize("where", [
    "VYN_SETTINGS", "mysettings", "LOCALAPPDATA", "user config"])
def test_user_options_override_the_program_directorys(dialog, install,
                                                      tmp_path, where):
    installed = install()
    installed.write("themes/_Vyn.css", PAINT_WITH % "Vyn-bg")
    program_options = colours("Background", GREEN)
    env = dict(installed.env)
    if where == "VYN_SETTINGS":
        user = installed.user
    else:
        env["VYN_SETTINGS"] = ""
        env.pop("LOCALAPPDATA", None)
    if where == "mysettings":
        program_options = "[General]\nMultiUser=false\n" + program_options
        user = installed.dir / "mysettings"
    elif where == "LOCALAPPDATA":
        env["LOCALAPPDATA"] = str(tmp_path / "local")
        user = tmp_path / "local" / "Vyn"
    elif where == "user config":
        env["XDG_CONFIG_HOME"] = str(tmp_path / "config")
        user = tmp_path / "config" / "Vyn"
    installed.write("options", program_options)
    installed.write("options", colours("Background", MAGENTA), base=user)
    d = show(dialog, installed, env=env)
    painted(d, MAGENTA)
    close_quietly(d)


@pytest.mark.parametrize("directory", [
    "prog", "prog \u00e9 \U0001F600", os.fsdecode(b"prog \xff")])
@pytest.mark.parametrize("argv0", ["Vyn-dialogs", "", "decoy"])
def test_program_directory_is_where_the_executable_is(dialog, install,
                                                      directory, argv0):
    installed = install(directory)
    installed.write("themes/_Vyn.css", PAINT_WITH % "Vyn-bg")
    installed.write("options", colours("Background", GREEN))
    # A second copy with a look of its own, named by the first argument
    # and made the working directory: neither may lend its files.
    decoy = install("decoy")
    decoy.write("themes/_Vyn.css", PAINT_WITH % "Vyn-bg")
    decoy.write("options", colours("Background", RED))
    d = show(dialog, installed, cwd=str(decoy.dir),
             argv0=str(decoy.binary) if argv0 == "decoy" else argv0)
    painted(d, GREEN)
    close_quietly(d)


@pytest.mark.parametrize("directory", [
    'q"uote', "back\\slash", "line\nbreak", "cr\r\x0c feed",
    os.fsdecode(b"\xc3\"\\\n\xff")])
def test_a_program_directory_of_any_name_imports_its_base_sheet(
        dialog, install, directory):
    installed = install(directory)
    installed.write("themes/_Vyn.css", PAINT_WITH % "Vyn-bg")
    installed.write("options", colours("Background", GREEN))
    d = show(dialog, installed)
    painted(d, GREEN)
    close_quietly(d)


def test_a_long_program_path_is_its_own_directory(dialog, install,
                                                  tmp_path):
    # Six levels of a hundred bytes: the executable's path is well over
    # 510 bytes, and every directory above the program's has a look of its
    # own, so that a cut path would lend one of them.
    levels = ["%d%s" % (i, "d" * 99) for i in range(6)]
    installed = install("/".join(levels))
    assert len(os.fsencode(str(installed.binary))) > 600
    installed.write("themes/_Vyn.css", PAINT_WITH % "Vyn-bg")
    installed.write("options", colours("Background", GREEN))
    for depth in range(len(levels)):
        ancestor = tmp_path.joinpath(*levels[:depth])
        installed.write("themes/_Vyn.css", PAINT_WITH % "Vyn-bg",
                        base=ancestor)
        installed.write("options", colours("Background", RED), base=ancestor)
    d = show(dialog, installed)
    painted(d, GREEN)
    close_quietly(d)


# A look of its own in every file that a program directory can hold, the
# font among them (seen also where the style sheets can't be loaded).
RED_LOOK = {
    "options": "[General]\nTheme=Red\n[GUI]\nFontFamily=DejaVu Sans Mono\n" +
               colours("Background", RED),
    "themes/Red.css": literal_paint(RED),
    "themes/_Vyn.css": PAINT_WITH % "Vyn-bg",
}
LARGE_FONT = "[GUI]\nFontSize=30\n"


def write_at(directory, files):
    """Writes files, one level deep at most, into the directory open as the
    descriptor."""
    for relative, text in files.items():
        try:
            os.mkdir(os.path.dirname(relative) or ".", dir_fd=directory)
        except FileExistsError:
            pass
        with open(relative, "w", opener=lambda p, f: os.open(
                p, f, 0o644, dir_fd=directory)) as out:
            out.write(text)


def deep_directory(root):
    """A directory below root whose path is longer than the system names
    (4096 bytes or more), made and opened one level at a time, as no call
    takes its whole path; returns it open as a descriptor."""
    directory = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    length, level = len(os.fsencode(str(root))), 0
    while length <= 4200:
        name = "%02d%s" % (level, "d" * 200)
        os.mkdir(name, dir_fd=directory)
        inner = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=directory)
        os.close(directory)
        directory, length, level = inner, length + 1 + len(name), level + 1
    return directory


def can_hide_proc():
    return subprocess.run(["unshare", "-m", "true"],
                          capture_output=True).returncode == 0


@pytest.mark.parametrize("unknown", ["long path", "no /proc"])
def test_an_unknown_program_path_lends_no_look(dialog, install, tmp_path,
                                               unknown):
    # Looks like a program without files of its own, with the user's font.
    plain = install("plain")
    plain.write("options", LARGE_FONT, base=plain.user)
    d = show(dialog, plain)
    expected = settled(d)
    close_quietly(d)

    # The program directory and the working directory have a look of their
    # own; the user's settings directory doesn't lie under the program
    # directory, and its font applies.
    installed = install()
    env, args, deep = installed.env, ["--info", "--text=Look"], None
    if unknown == "long path":
        # The program directory is the working directory.
        deep = deep_directory(tmp_path)
        with open(BINARY, "rb") as program:
            with open("Vyn-dialogs", "wb", opener=lambda p, f: os.open(
                    p, f, 0o755, dir_fd=deep)) as out:
                out.write(program.read())
        write_at(deep, RED_LOOK)
        popen = dict(executable="./Vyn-dialogs", argv0="Vyn-dialogs",
                     preexec_fn=lambda: os.fchdir(deep))
    else:
        if not can_hide_proc():
            pytest.skip("no mount namespace to hide /proc in")
        lay_out(installed, RED_LOOK)
        working = install("working")
        lay_out(working, RED_LOOK)
        # The user configuration directory, which needs no program directory
        # either.
        env = dict(env, VYN_SETTINGS="",
                   XDG_CONFIG_HOME=str(tmp_path / "config"))
        installed.user = tmp_path / "config" / "Vyn"
        args = ["-m", "sh", "-c", 'mount -t tmpfs none /proc && exec "$@"',
                "sh", str(installed.binary)] + args
        popen = dict(executable="/usr/bin/unshare", argv0="unshare",
                     cwd=str(working.dir))
    installed.write("options", LARGE_FONT, base=installed.user)
    try:
        d = show(dialog, installed, args=args, env=env, **popen)
        shot = settled(d)
        assert shot == expected, "%dx%d mostly %r, not %dx%d mostly %r" % (
            shot.width, shot.height, shot.most_common(), expected.width,
            expected.height, expected.most_common())
        close_quietly(d)
    finally:
        if deep is not None:
            os.close(deep)


@pytest.mark.parametrize("theme, theme_file, shown", [
    ("Vivid", "Vivid.css", MAGENTA),
    ("Vivid", None, GREEN),
    ("Default", "Default.css", GREEN),
    ("default", "default.css", MAGENTA),
    ("default", None, GREEN),
])
def test_a_theme_file_replaces_the_generated_sheet(dialog, install, theme,
                                                   theme_file, shown):
    installed = install()
    installed.write("themes/_Vyn.css", PAINT_WITH % "Vyn-bg")
    installed.write("options", "[General]\nTheme=%s\n" % theme +
                    colours("Background", GREEN))
    if theme_file:
        installed.write("themes/" + theme_file, literal_paint(MAGENTA))
    d = show(dialog, installed)
    painted(d, shown)
    close_quietly(d)


@pytest.mark.parametrize("fifo, theme, shown", [
    ("themes/Vivid.css", "Vivid", GREEN),
    ("themes/_Vyn.css", "Default", None),
])
def test_a_fifo_in_place_of_a_style_sheet_is_passed_over(dialog, install,
                                                         fifo, theme, shown):
    installed = install()
    installed.write("options", "[General]\nTheme=%s\n" % theme +
                    colours("Background", GREEN))
    if fifo != "themes/_Vyn.css":
        installed.write("themes/_Vyn.css", PAINT_WITH % "Vyn-bg")
    (installed.dir / "themes").mkdir(exist_ok=True)
    os.mkfifo(installed.dir / fifo)
    d = show(dialog, installed)
    if shown:
        painted(d, shown)
    else:
        assert luminance(background(d)) < 0.3
    close_quietly(d)


@pytest.mark.parametrize("kind", ["huge", "fifo"])
@pytest.mark.parametrize("where", ["program", "user"])
def test_an_options_file_too_big_or_no_file_is_passed_over(dialog, install,
                                                           where, kind):
    installed = install()
    installed.write("themes/_Vyn.css", PAINT_WITH % "Vyn-bg")
    shown = (72, 72, 72)
    if where == "user":
        installed.write("options", colours("Background", GREEN))
        shown = GREEN
    options = (installed.dir if where == "program" else installed.user) / \
        "options"
    options.parent.mkdir(exist_ok=True)
    if kind == "huge":
        # Readable, but far past the size of any real options file; sparse,
        # so that it costs nothing when it is not read.
        options.write_text(colours("Background", MAGENTA))
        os.truncate(options, 64 << 20)
    else:
        os.mkfifo(options)
    d = show(dialog, installed)
    painted(d, shown)
    close_quietly(d)


def at_most_two_gibibytes():
    """Keeps a program that reads without end from taking the machine's
    memory with it."""
    resource.setrlimit(resource.RLIMIT_AS, (2 << 30, 2 << 30))


@pytest.mark.parametrize("where", ["program", "user"])
def test_an_options_file_without_an_end_is_passed_over(dialog, install,
                                                       where):
    installed = install()
    directory = installed.dir if where == "program" else installed.user
    directory.mkdir(exist_ok=True)
    # Its size reads as 0, and its end lies hundreds of gigabytes away.
    os.symlink("/proc/self/pagemap", directory / "options")
    d = show(dialog, installed, args=["--info", "--text=Look", "--timeout=1"],
             preexec_fn=at_most_two_gibibytes)
    r = d.finish()
    assert (r.status, r.stdout, r.stderr) == (5, b"", b"")


def test_a_theme_with_deprecated_rules_loads_without_a_word(dialog, install):
    installed = install()
    installed.write("options", "[General]\nTheme=Old\n")
    installed.write("themes/Old.css", "* { engine: none; icon-shadow: none; "
                    "-GtkWidget-focus-line-width: 0; }\n" +
                    literal_paint(MAGENTA))
    d = show(dialog, installed)
    painted(d, MAGENTA)
    close_quietly(d)


def label_extents(d, text):
    import pyatspi
    for label in d.find_all("label"):
        if label.name == text:
            box = label.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            return box.width, box.height
    raise AssertionError("no label %r in %r" % (text, d.labels()))


@pytest.mark.parametrize("theme_file", [False, True])
def test_font_from_the_options_file_sizes_the_text(dialog, install,
                                                   theme_file):
    text = "iiiiiiiiiiiiiiii"
    sizes = {}
    for font in ("", "FontSize=30\n", "FontFamily=DejaVu Sans Mono\n"):
        installed = install("prog%d" % len(sizes))
        installed.write("options", "[General]\nTheme=Plain\n[GUI]\n" + font)
        if theme_file:
            installed.write("themes/Plain.css", literal_paint(MAGENTA))
        d = show(dialog, installed, args=["--info", "--text=" + text])
        sizes[font] = label_extents(d, text)
        close_quietly(d)
    width, height = sizes[""]
    big_width, big_height = sizes["FontSize=30\n"]
    mono_width, mono_height = sizes["FontFamily=DejaVu Sans Mono\n"]
    assert big_height > 2.5 * height
    assert big_width > 2.5 * width
    assert mono_width > 1.5 * width


def test_any_font_family_keeps_the_size(dialog, install):
    text = "iiiiiiiiiiiiiiii"
    families = ["", "Font Awesome 5 Free", "MS Shell Dlg 2",
                'Quote " and \\\\ back\\nslash']
    sizes = {}
    for font in [""] + ["FontFamily=%s\nFontSize=30\n" % f for f in families]:
        installed = install("prog%d" % len(sizes))
        installed.write("options", "[GUI]\n" + font)
        d = show(dialog, installed, args=["--info", "--text=" + text])
        sizes[font] = label_extents(d, text)
        close_quietly(d)
    width, height = sizes.pop("")
    for font, (big_width, big_height) in sizes.items():
        assert big_height > 2.5 * height, font
        assert big_width > 2.5 * width, font


def test_a_font_family_cannot_add_style(dialog, install):
    installed = install()
    installed.write("options", "[GUI]\nFontSize=30\n"
                    "FontFamily=DejaVu Sans; color: rgb(255,0,0)\n")
    d = show(dialog, installed, args=["--info", "--text=Red or not"])
    reds = sum(n for (r, g, b), n in settled(d).counts().items()
               if r > 200 and g < 60 and b < 60)
    assert reds == 0
    close_quietly(d)


def test_a_negative_font_size_leaves_the_font_alone(dialog, install):
    text = "Size"
    sizes = []
    for font in ("", "[GUI]\nFontSize=-5\n"):
        installed = install("prog%d" % len(sizes))
        installed.write("options", font)
        d = show(dialog, installed, args=["--info", "--text=" + text])
        sizes.append(label_extents(d, text))
        close_quietly(d)
    assert sizes[0] == sizes[1]


PAINT_BACKGROUND = {"themes/_Vyn.css": PAINT_WITH % "Vyn-bg"}

# Each case: the files (a name ending in "/" is made a directory), then the
# files of an installation that must look the same.
MALFORMED = {
    "options refused by the reader":
        ({"options": "[General]\nTheme=Vivid\nnot a key line\n",
          "themes/Vivid.css": literal_paint(MAGENTA)}, {}),
    "bad values before the colours":
        ({"options": "[GUI]\nFontSize=large\n" + colours("Background", GREEN),
          "user/options": "[General]\nMultiUser=perhaps\n[GUI]\n"
                          "FontSize=30\n" + colours("Background", MAGENTA),
          **PAINT_BACKGROUND}, PAINT_BACKGROUND),
    "colours that are no colours":
        ({"options": "[Theme Colors]\nBackground=x;y;z\nHighlight=1;2\n",
          "themes/_Vyn.css": PAINT_WITH % "Vyn-bg" +
                             "label { color: @Vyn-hl; }\n"},
         {"themes/_Vyn.css": PAINT_WITH % "Vyn-bg" +
                             "label { color: @Vyn-hl; }\n"}),
    "broken base sheet":
        ({"options": colours("Background", GREEN),
          "themes/_Vyn.css": "messagedialog { background-color: @Vyn-bg;\n"},
         {}),
    "theme file that is a directory":
        ({"options": "[General]\nTheme=Vivid\n", "themes/Vivid.css/": None,
          **PAINT_BACKGROUND}, PAINT_BACKGROUND),
    "broken theme file":
        ({"options": "[General]\nTheme=Vivid\n",
          "themes/Vivid.css": literal_paint(MAGENTA) + "}} nonsense {"}, {}),
    "directories in place of files":
        ({"options/": None, "user/options/": None,
          "user/icons/Vyn-folders/index.theme/": None}, {}),
}


def lay_out(installed, files):
    for relative, text in files.items():
        base = installed.dir
        if relative.startswith("user/"):
            base, relative = installed.user, relative[len("user/"):]
        if text is None:
            (base / relative).mkdir(parents=True)
        else:
            installed.write(relative, text, base=base)


@pytest.mark.parametrize("case", sorted(MALFORMED))
def test_malformed_files_change_nothing_and_say_nothing(dialog, install,
                                                        case):
    files, same_as = MALFORMED[case]
    good = install("good")
    lay_out(good, same_as)
    d = show(dialog, good)
    expected = settled(d)
    close_quietly(d)

    broken = install("broken")
    lay_out(broken, files)
    d = show(dialog, broken)
    assert settled(d) == expected
    close_quietly(d)


def solid_png(path, size, rgb):
    import struct
    import zlib

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))
    rows = b"".join(b"\0" + bytes(rgb) * size for _ in range(size))
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" +
                     chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2,
                                                0, 0, 0)) +
                     chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


FOLDER_ICONS = ("folder", "inode-directory", "folder-symbolic")


def icon_theme(icons, index=True):
    """A Vyn-folders icon theme in icons/ whose folders are solid magenta."""
    theme = icons / "Vyn-folders"
    for name in FOLDER_ICONS:
        solid_png(theme / "16x16" / "places" / (name + ".png"), 16, MAGENTA)
    if index:
        (theme / "index.theme").write_text(
            "[Icon Theme]\nName=Vyn-folders\nInherits=Adwaita,hicolor\n"
            "Directories=16x16/places\n\n"
            "[16x16/places]\nSize=16\nContext=Places\nType=Threshold\n")


# Three folders listed at 14 or 16 pixels square, and some to spare.
DRAWN = 3 * 150


def folder_pixels(dialog, installed, tmp_path, env=None):
    """How many pixels of the file chooser, open on a folder of folders,
    are the icon theme's magenta, once they reach DRAWN or after a few
    seconds (the chooser draws its icons some time after the rows)."""
    shown = tmp_path / "shown"
    for name in ("one", "two", "three"):
        (shown / name).mkdir(parents=True)
    d = show(dialog, installed, env=env or installed.env,
             args=["--file-selection", "--filename=%s/" % shown])
    wait_for(lambda: any(c.name == "three" for c in d.find_all("table cell")),
             "the folders listed")
    count = [0]

    def drawn():
        count[0] = settled(d).counts()[MAGENTA]
        return count[0] >= DRAWN
    try:
        wait_for(drawn, "the folder icons", timeout=4)
    except AssertionError:
        pass
    d.key("Escape")
    r = d.finish()
    assert (r.status, r.stdout, r.stderr) == (1, b"", b"")
    return count[0]


@pytest.mark.parametrize("index", [True, False])
def test_the_users_icon_theme_draws_the_folders(dialog, install, tmp_path,
                                                index):
    installed = install()
    icon_theme(installed.user / "icons", index)
    count = folder_pixels(dialog, installed, tmp_path)
    assert (count >= DRAWN) == index, count


@pytest.mark.parametrize("icons_in, drawn", [("local", True),
                                             ("mysettings", False)])
def test_the_icon_folder_follows_multi_user_after_both_files(
        dialog, install, tmp_path, icons_in, drawn):
    installed = install()
    env = dict(installed.env, VYN_SETTINGS="",
               LOCALAPPDATA=str(tmp_path / "local"))
    installed.write("options", "[General]\nMultiUser=false\n")
    mysettings = installed.dir / "mysettings"
    installed.write("options", "[General]\nMultiUser=true\n", base=mysettings)
    icon_theme((tmp_path / "local" / "Vyn" if icons_in == "local"
                else mysettings) / "icons")
    count = folder_pixels(dialog, installed, tmp_path, env=env)
    assert (count >= DRAWN) == drawn, count
