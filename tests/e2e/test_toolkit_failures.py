"""What the toolkit does on its own, as a script meets it: a word too wide
for any screen."""

import pytest

# About 36000 pixels wide: more than an X window may be.
WIDE_WORD = "m" * 3000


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
