#include "dialogs/frame.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include <glibmm/main.h>
#include <pango/pango.h>

namespace vyn::dialogs {

namespace {

// An answer that cannot be written must not look like one that was.
int writeLine(int written) {
  if (written >= 0 && std::fflush(stdout) == 0)
    return 0;
  const int error = errno;
  std::fprintf(stderr, "Vyn-dialogs: cannot write the answer: %s\n",
               std::strerror(error));
  return 255;
}

void forEachLabel(Gtk::Container &container,
                  const std::function<void(Gtk::Label &)> &change) {
  for (Gtk::Widget *child : container.get_children()) {
    if (auto *label = dynamic_cast<Gtk::Label *>(child))
      change(*label);
    else if (auto *inner = dynamic_cast<Gtk::Container *>(child))
      forEachLabel(*inner, change);
  }
}

} // namespace

Glib::ustring unescape(const Glib::ustring &text) {
  const std::string &in = text.raw();
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\\' && i + 1 < in.size()) {
      const char next = in[i + 1];
      if (next == 'n' || next == 't' || next == '\\') {
        out += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
        ++i;
        continue;
      }
    }
    out += in[i];
  }
  return out;
}

Glib::ustring shownText(const Glib::ustring &text) {
  return unescape(text).make_valid();
}

bool useMarkup(const Args &args, const Glib::ustring &text) {
  if (args.noMarkup)
    return false;
  GError *error = nullptr;
  const bool parsed = pango_parse_markup(text.c_str(), -1, 0, nullptr, nullptr,
                                         nullptr, &error);
  if (error)
    g_error_free(error);
  return parsed;
}

Gtk::Label *makeLabel(const Args &args, Gtk::Box &box) {
  if (args.text.empty())
    return nullptr;
  const Glib::ustring text = shownText(args.text);
  auto *label = Gtk::manage(new Gtk::Label());
  if (useMarkup(args, text))
    label->set_markup(text);
  else
    label->set_text(text);
  label->set_xalign(0);
  label->set_line_wrap(!args.noWrap);
  // A word wider than the line would widen the window instead, past what
  // the X server accepts when the word is long enough.
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_selectable(false);
  box.pack_start(*label, Gtk::PACK_SHRINK);
  return label;
}

void unwrapLabels(Gtk::Container &container) {
  forEachLabel(container,
               [](Gtk::Label &label) { label.set_line_wrap(false); });
}

void breakLongWords(Gtk::Container &container) {
  forEachLabel(container, [](Gtk::Label &label) {
    label.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  });
}

void setupTimeout(Gtk::Dialog &dialog, const Args &args) {
  if (args.timeout <= 0)
    return;
  // The dialog is trackable: the slot dies with it, and no main loop runs
  // once the modal run has returned.
  Glib::signal_timeout().connect_seconds_once(
      [&dialog] { dialog.response(RESPONSE_TIMEOUT); }, args.timeout);
}

void frameWindow(Gtk::Window &window, const Args &args,
                 const Glib::ustring &defaultTitle) {
  window.set_title(args.title.empty() ? defaultTitle : args.title);
  if (args.width > 0 || args.height > 0)
    window.set_default_size(args.width, args.height);
  window.set_position(Gtk::WIN_POS_CENTER);
}

Gtk::Label *frameContent(Gtk::Dialog &dialog, const Args &args) {
  Gtk::Box *content = dialog.get_content_area();
  content->set_spacing(12);
  content->set_border_width(12);
  return makeLabel(args, *content);
}

void addCancelOk(Gtk::Dialog &dialog, const Args &args,
                 const Glib::ustring &okDefault) {
  dialog.add_button(args.cancelLabel.empty() ? "_Cancel" : args.cancelLabel,
                    Gtk::RESPONSE_CANCEL);
  dialog.add_button(args.okLabel.empty() ? okDefault : args.okLabel,
                    Gtk::RESPONSE_OK);
  dialog.set_default_response(Gtk::RESPONSE_OK);
}

int runFrame(Gtk::Dialog &dialog, const Args &args) {
  setupTimeout(dialog, args);
  dialog.show_all();
  dialog.present();
  return dialog.run();
}

int exitStatus(int response, Accept accept) {
  if (response == Gtk::RESPONSE_OK ||
      (response == Gtk::RESPONSE_YES && accept == Accept::OkOrYes))
    return 0;
  return response == RESPONSE_TIMEOUT ? 5 : 1;
}

int printResult(const Glib::ustring &line) {
  return writeLine(std::printf("%s\n", line.c_str()));
}

int printResult(int value) { return writeLine(std::printf("%d\n", value)); }

int printText(const char *text) { return writeLine(std::fputs(text, stdout)); }

} // namespace vyn::dialogs
