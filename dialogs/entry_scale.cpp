// The entry dialog answers with one line of text, the scale dialog with the
// slider's value as a whole number.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include <gtk/gtk.h>
#include <gtkmm/entry.h>
#include <gtkmm/scale.h>

#include "dialogs/entry_scale.h"
#include "dialogs/frame.h"

namespace vyn::dialogs {

// Truncates toward zero. A value beyond what "%d" can print (a range wider
// than 32 bits) gives the nearest limit instead of undefined behaviour; NaN,
// which the slider's clamping never leaves, gives 0.
int sliderInteger(double value) {
  using Limits = std::numeric_limits<int>;
  if (std::isnan(value))
    return 0;
  if (value >= static_cast<double>(Limits::max()))
    return Limits::max();
  if (value <= static_cast<double>(Limits::min()))
    return Limits::min();
  return static_cast<int>(value);
}

// Where the slider starts: on the number that OK prints, so that what the
// slider shows, what accessibility tools read and the answer agree before any
// move. The given value is truncated as the answer is; a number outside the
// range gives the nearest whole number inside it. A fractional bound would be
// shown rounded and printed truncated, so the start steps inward from it,
// unless the range holds no whole number at all. The range must be in order.
double sliderStart(double value, double minimum, double maximum) {
  const double start = std::clamp(std::trunc(value), minimum, maximum);
  if (start == std::trunc(start))
    return start;
  const double inward = start == minimum ? std::ceil(start) : std::floor(start);
  return minimum <= inward && inward <= maximum ? inward : start;
}

namespace {

// The shortest text that reads back as the same number, as a script would
// have written it.
std::string numberText(double number) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, number);
  return std::string(text, written.ptr);
}

// The most bytes of text that the toolkit's entry holds: its buffer's largest
// size less the terminating NUL. It would cut a longer text without a word.
constexpr std::size_t entryTextLimit = GTK_ENTRY_BUFFER_MAX_SIZE - 1;

// The message for a range that no slider can hold, or an empty text.
std::string rangeError(const Args &args) {
  if (args.minValue <= args.maxValue)
    return {};
  return "--min-value " + numberText(args.minValue) + " is above --max-value " +
         numberText(args.maxValue);
}

} // namespace

int runEntry(const Args &args) {
  // The entry holds only UTF-8: the toolkit would warn about other bytes and
  // drop the whole text.
  const Glib::ustring text = Glib::ustring(args.entryText).make_valid();
  if (text.bytes() > entryTextLimit)
    return printError("--entry-text is longer than " +
                      std::to_string(entryTextLimit) + " bytes");
  Gtk::Dialog dialog;
  frameWindow(dialog, args, "Add a new entry");
  dialog.set_resizable(false);
  frameContent(dialog, args);

  Gtk::Entry entry;
  entry.set_text(text);
  entry.set_visibility(!args.hideText);
  entry.set_activates_default(true);
  dialog.get_content_area()->pack_start(entry, Gtk::PACK_SHRINK);

  addCancelOk(dialog, args);
  const int status = exitStatus(runFrame(dialog, args));
  return status == 0 ? printResult(entry.get_text()) : status;
}

int runScale(const Args &args) {
  if (const std::string error = rangeError(args); !error.empty())
    return printError(error);
  Gtk::Dialog dialog;
  frameWindow(dialog, args, "Select a value");
  if (args.width <= 0)
    dialog.set_default_size(350, -1);
  dialog.set_resizable(false);
  frameContent(dialog, args);

  Gtk::Scale scale(Gtk::ORIENTATION_HORIZONTAL);
  scale.set_range(args.minValue, args.maxValue);
  scale.set_increments(args.step, 10 * args.step);
  scale.set_digits(0);
  scale.set_value(sliderStart(args.value, args.minValue, args.maxValue));
  dialog.get_content_area()->pack_start(scale, Gtk::PACK_SHRINK);

  addCancelOk(dialog, args);
  const int status = exitStatus(runFrame(dialog, args));
  return status == 0 ? printResult(sliderInteger(scale.get_value())) : status;
}

} // namespace vyn::dialogs
