// How a wrapped label breaks its lines: between words, as plain word
// wrapping does, and inside a word only when the word is wider than any line
// the screen leaves room for.
#include <algorithm>
#include <vector>

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <pango/pango.h>

#include "dialogs/frame.h"

namespace vyn::dialogs {

namespace {

// No word of this many characters or fewer is wider than a screen, so a text
// without a longer one is not measured.
constexpr int shortWordChars = 24;
// What the dialog's borders and margins take beside its text.
constexpr int framePixels = 100;
// The toolkit lays a label that breaks words out at its narrowest, to learn
// the height it needs there: at one character a line, a line for every
// character. This many characters a line cost a line for every line the
// text fills, and more would widen a message box, whose text the toolkit
// gives 60.
constexpr int narrowestChars = 60;
// Breaking a word inside, Pango shapes the rest of the word's item again on
// every line. Items of at most this many characters keep that work from
// growing with the square of the word's length.
constexpr int itemChars = 100;

// A stretch of text between two places where a line may break, its trailing
// blanks left out.
struct Word {
  int firstChar;
  int chars;
  int firstByte;
  int endByte;
};

// The characters of the longest run without a blank: no word is longer.
int longestRun(const Glib::ustring &text) {
  int run = 0;
  int longest = 0;
  for (unsigned char byte : text.raw()) {
    if (byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r')
      run = 0;
    else if ((byte & 0xC0) != 0x80) // the first byte of a character
      longest = std::max(longest, ++run);
  }
  return longest;
}

// The words of a laid-out text longer than shortWordChars.
std::vector<Word> longWords(PangoLayout *layout) {
  int count = 0;
  const PangoLogAttr *attrs =
      pango_layout_get_log_attrs_readonly(layout, &count);
  const char *text = pango_layout_get_text(layout);
  std::vector<Word> words;
  Word word{0, 0, 0, 0};
  auto close = [&](const char *at) {
    word.endByte = static_cast<int>(at - text);
    if (word.chars > shortWordChars)
      words.push_back(word);
    word.chars = 0;
  };
  // The last entry stands after the last character.
  const char *at = text;
  for (int i = 0; i + 1 < count; ++i, at = g_utf8_next_char(at)) {
    if (attrs[i].is_white || (attrs[i].is_line_break && word.chars > 0)) {
      close(at);
      if (attrs[i].is_white)
        continue;
    }
    if (word.chars++ == 0) {
      word.firstChar = i;
      word.firstByte = static_cast<int>(at - text);
    }
  }
  close(at);
  return words;
}

int pixelWidth(PangoLayout *layout, const Word &word) {
  int line = 0;
  int x = 0;
  pango_layout_index_to_line_x(layout, word.firstByte, FALSE, &line, &x);
  int *ranges = nullptr;
  int count = 0;
  pango_layout_line_get_x_ranges(pango_layout_get_line_readonly(layout, line),
                                 word.firstByte, word.endByte, &ranges, &count);
  int width = 0;
  for (int i = 0; i < count; ++i)
    width += ranges[2 * i + 1] - ranges[2 * i];
  g_free(ranges);
  return PANGO_PIXELS_CEIL(width);
}

// The widest line that a dialog on the label's screen can give its text.
int widestLine(Gtk::Label &label) {
  Glib::RefPtr<Gdk::Display> display = label.get_display();
  Glib::RefPtr<Gdk::Monitor> monitor = display->get_primary_monitor();
  if (!monitor)
    monitor = display->get_monitor(0);
  if (!monitor)
    return 0;
  Gdk::Rectangle area;
  monitor->get_workarea(area);
  return area.get_width() - framePixels;
}

void wrapByWords(Gtk::Label &label) {
  label.set_line_wrap_mode(Pango::WRAP_WORD);
  label.set_width_chars(-1);
  if (gtk_label_get_attributes(label.gobj()))
    gtk_label_set_attributes(label.gobj(), nullptr);
}

// Splits Pango's items inside each long word: an attribute that bears on
// the choice of fonts starts a new item where it starts and where it ends.
// It keeps the font Pango would choose anyway, and leaves the text alone.
void splitItems(Gtk::Label &label, PangoLayout *layout,
                const std::vector<Word> &words) {
  int count = 0;
  const PangoLogAttr *attrs =
      pango_layout_get_log_attrs_readonly(layout, &count);
  const char *text = pango_layout_get_text(layout);
  Pango::AttrList splits;
  for (const Word &word : words) {
    const char *at = text + word.firstByte;
    int sinceSplit = 0;
    for (int i = word.firstChar; i < word.firstChar + word.chars;
         ++i, at = g_utf8_next_char(at), ++sinceSplit) {
      // Never inside a character that the eye sees as one.
      if (sinceSplit < itemChars || !attrs[i].is_cursor_position)
        continue;
      Pango::AttrInt split = Pango::Attribute::create_attr_fallback(true);
      split.set_start_index(static_cast<unsigned>(at - text));
      split.set_end_index(static_cast<unsigned>(g_utf8_next_char(at) - text));
      splits.insert(split);
      sinceSplit = 0;
    }
  }
  label.set_attributes(splits);
}

} // namespace

void breakLongWords(Gtk::Label &label) {
  if (!label.get_line_wrap())
    return;
  if (longestRun(label.get_text()) <= shortWordChars) {
    wrapByWords(label);
    return;
  }
  // The label's own font and markup, on one line a paragraph.
  Glib::RefPtr<Pango::Layout> layout = label.get_layout()->copy();
  layout->set_width(-1);
  const std::vector<Word> words = longWords(layout->gobj());
  const int widest = widestLine(label);
  if (std::none_of(words.begin(), words.end(), [&](const Word &word) {
        return pixelWidth(layout->gobj(), word) > widest;
      })) {
    wrapByWords(label);
    return;
  }
  label.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label.set_width_chars(narrowestChars);
  splitItems(label, layout->gobj(), words);
}

} // namespace vyn::dialogs
