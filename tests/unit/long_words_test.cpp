// How a wrapped dialog text breaks its lines: a text whose words fit the
// screen is measured exactly as plain word wrapping measures it, and a word
// wider than the screen is broken inside, the text and its markup kept.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>
#include <pango/pango.h>

#include "dialogs/frame.h"
#include "display_test.h"

namespace vyn::dialogs {
namespace {

// The widest line the 640-pixel screen of the tests gives a dialog's text.
constexpr int SCREEN_LINE = 540;

// A wrapped label in a window of its own, with plain word wrapping.
struct WrappedLabel {
  Gtk::Window window;
  Gtk::Label label;

  WrappedLabel(const Glib::ustring &text, bool markup) {
    show(text, markup);
    // The toolkit measures a hidden widget as empty.
    label.show();
    window.add(label);
  }
  void show(const Glib::ustring &text, bool markup) {
    if (markup)
      label.set_markup(text);
    else
      label.set_text(text);
    label.set_line_wrap(true);
  }
};

struct Sizes {
  int minimumWidth = 0;
  int naturalWidth = 0;
  // At the widths asked for, in their order.
  std::vector<int> heights;

  bool operator==(const Sizes &other) const {
    return minimumWidth == other.minimumWidth &&
           naturalWidth == other.naturalWidth && heights == other.heights;
  }
};

std::ostream &operator<<(std::ostream &out, const Sizes &sizes) {
  out << sizes.minimumWidth << " to " << sizes.naturalWidth << " wide, high";
  for (int height : sizes.heights)
    out << " " << height;
  return out;
}

Sizes measure(Gtk::Label &label, const std::vector<int> &widths) {
  Sizes sizes;
  label.get_preferred_width(sizes.minimumWidth, sizes.naturalWidth);
  for (int width : widths) {
    int minimum = 0;
    int natural = 0;
    label.get_preferred_height_for_width(width, minimum, natural);
    sizes.heights.push_back(minimum);
  }
  return sizes;
}

// The sizes that plain word wrapping gives text: at its narrowest, at 300
// pixels and at its natural width.
Sizes plainSizes(const Glib::ustring &text, bool markup) {
  WrappedLabel plain(text, markup);
  int minimum = 0;
  int natural = 0;
  plain.label.get_preferred_width(minimum, natural);
  return measure(plain.label, {minimum, 300, natural});
}

std::vector<int> widthsOf(const Sizes &sizes) {
  return {sizes.minimumWidth, 300, sizes.naturalWidth};
}

std::string repeated(const std::string &part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i)
    text += part;
  return text;
}

const std::string PROSE = repeated(
    "Export the selected photos to the folder of the preset, at full size, "
    "with the colour profile of the camera. ",
    5);
const std::string SHA1 = "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12";
// Ideographs: a line may break between any two, though no blank is there.
const std::string IDEOGRAPHS = repeated("\xe5\x86\x99\xe7\x9c\x9f", 100);
const std::string WIDE_WORD(2000, 'm');

struct Text {
  const char *what;
  std::string text;
  bool markup;
};

class LongWordsTest : public DisplayTest {};

TEST_F(LongWordsTest, TextWhoseWordsFitWrapsAsPlainWordWrapping) {
  const Text cases[] = {
      {"prose", PROSE, false},
      {"a checksum that fits", "Checksum of the copy: " + SHA1 + ". " + PROSE,
       false},
      {"ideographs", IDEOGRAPHS, false},
      {"lines and markup",
       "<b>Export</b> finished\nin <i>12 s</i>: " + SHA1 + " " + SHA1, true},
  };
  for (const Text &c : cases) {
    const Sizes plain = plainSizes(c.text, c.markup);
    WrappedLabel fitted(c.text, c.markup);
    breakLongWords(fitted.label);
    EXPECT_EQ(measure(fitted.label, widthsOf(plain)), plain) << c.what;
  }
}

TEST_F(LongWordsTest, LabelThatBrokeAWordWrapsAsPlainWhenItsTextFits) {
  WrappedLabel fitted(WIDE_WORD, false);
  breakLongWords(fitted.label);
  fitted.show(PROSE, false);
  breakLongWords(fitted.label);
  const Sizes plain = plainSizes(PROSE, false);
  EXPECT_EQ(measure(fitted.label, widthsOf(plain)), plain);
}

// Whether any of the layout's attributes makes its text bold.
bool anyBold(Gtk::Label &label) {
  PangoAttrList *attributes =
      pango_layout_get_attributes(label.get_layout()->gobj());
  if (!attributes)
    return false;
  PangoAttrIterator *iterator = pango_attr_list_get_iterator(attributes);
  bool bold = false;
  do {
    const auto *weight = reinterpret_cast<const PangoAttrInt *>(
        pango_attr_iterator_get(iterator, PANGO_ATTR_WEIGHT));
    bold = bold || (weight && weight->value >= PANGO_WEIGHT_BOLD);
  } while (pango_attr_iterator_next(iterator));
  pango_attr_iterator_destroy(iterator);
  return bold;
}

TEST_F(LongWordsTest, WordWiderThanTheScreenIsBrokenTextAndMarkupKept) {
  const Text cases[] = {
      {"a word alone", WIDE_WORD, false},
      {"a word after prose", PROSE + WIDE_WORD, false},
      {"a bold word", "<b>" + WIDE_WORD + "</b>", true},
  };
  WrappedLabel letter("m", false);
  const int lineHeight = measure(letter.label, {SCREEN_LINE}).heights[0];
  for (const Text &c : cases) {
    WrappedLabel fitted(c.text, c.markup);
    const Glib::ustring shown = fitted.label.get_text();
    breakLongWords(fitted.label);
    const Sizes sizes = measure(fitted.label, {SCREEN_LINE});
    EXPECT_LE(sizes.minimumWidth, SCREEN_LINE) << c.what;
    // Some 25,000 pixels of letters go over many lines.
    EXPECT_GT(sizes.heights[0], 20 * lineHeight) << c.what;
    EXPECT_EQ(fitted.label.get_text(), shown) << c.what;
    EXPECT_EQ(anyBold(fitted.label), c.markup) << c.what;
  }
}

} // namespace
} // namespace vyn::dialogs
