#include "dialogs/frame.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glibmm/main.h>
#include <pango/pango.h>

#include "dialogs/platform.h"

namespace vyn::dialogs {

namespace {

// Where the answer goes: the process's own standard output, kept apart from
// descriptor 1 by keepAnswerStream.
int answerFd = 1;

// The answer goes out whole or is reported as not written: an answer that
// cannot be written must not look like one that was.
int writeAnswer(std::string_view text) {
  if (platform::writeAll(answerFd, text))
    return 0;
  return printError(std::string("cannot write the answer: ") +
                    std::strerror(errno));
}

// True when window stands over dialog: transient for it, or for a window
// that is, at any depth.
bool standsOver(const Gtk::Window &window, const Gtk::Window &dialog) {
  for (const Gtk::Window *parent = window.get_transient_for(); parent;
       parent = parent->get_transient_for())
    if (parent == &dialog)
      return true;
  return false;
}

// The toolkit's own boxes over a dialog (the file chooser's "replace?" and
// "could not create the folder") run modal loops nested in the dialog's run,
// which cannot return before theirs do. Each box is answered as closing it
// would, which makes the toolkit drop what it asked about and destroy it.
void closeBoxesOver(const Gtk::Dialog &dialog) {
  std::vector<Gtk::Dialog *> boxes;
  for (Gtk::Window *window : Gtk::Window::list_toplevels())
    if (auto *box = dynamic_cast<Gtk::Dialog *>(window);
        box && standsOver(*box, dialog))
      boxes.push_back(box);
  for (Gtk::Dialog *box : boxes)
    box->response(Gtk::RESPONSE_DELETE_EVENT);
}

void timeOut(Gtk::Dialog &dialog) {
  dialog.response(RESPONSE_TIMEOUT);
  closeBoxesOver(dialog);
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

Glib::ustring labelOr(const Glib::ustring &given,
                      const Glib::ustring &fallback) {
  return given.empty() ? fallback : Glib::ustring(given).make_valid();
}

bool useMarkup(const Args &args, const Glib::ustring &text) {
  if (args.noMarkup)
    return false;
  // Only whether it parses matters: no error is asked for.
  return pango_parse_markup(text.c_str(), -1, 0, nullptr, nullptr, nullptr,
                            nullptr);
}

void showDialogText(Gtk::Label &label, const Args &args,
                    const Glib::ustring &given) {
  const Glib::ustring text = shownText(given);
  if (useMarkup(args, text))
    label.set_markup(text);
  else
    label.set_text(text);
  breakLongWords(label);
}

Gtk::Label *makeLabel(const Args &args, Gtk::Box &box) {
  if (args.text.empty())
    return nullptr;
  auto *label = Gtk::make_managed<Gtk::Label>();
  label->set_xalign(0);
  label->set_line_wrap(!args.noWrap);
  label->set_selectable(false);
  // Packed first: the text is measured in its place, with the font it has
  // there.
  box.pack_start(*label, Gtk::PACK_SHRINK);
  showDialogText(*label, args, args.text);
  return label;
}

void unwrapLabels(Gtk::Container &container) {
  forEachLabel(container,
               [](Gtk::Label &label) { label.set_line_wrap(false); });
}

void breakLongWords(Gtk::Container &container) {
  forEachLabel(container, [](Gtk::Label &label) { breakLongWords(label); });
}

sigc::connection setupTimeout(Gtk::Dialog &dialog, const Args &args) {
  if (args.timeout <= 0)
    return {};
  return Glib::signal_timeout().connect_seconds(
      [&dialog] {
        timeOut(dialog);
        return false;
      },
      args.timeout);
}

void frameWindow(Gtk::Window &window, const Args &args,
                 const Glib::ustring &defaultTitle) {
  window.set_title(labelOr(args.title, defaultTitle));
  // The toolkit refuses a size below -1 and drops the other with it; such a
  // size leaves its dimension unset, like -1. The X server takes no window
  // side above 32767 device pixels: the toolkit would warn and cut it.
  if (args.width > 0 || args.height > 0) {
    const int largest = 32767 / window.get_scale_factor();
    window.set_default_size(std::clamp(args.width, -1, largest),
                            std::clamp(args.height, -1, largest));
  }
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
  dialog.add_button(labelOr(args.cancelLabel, "_Cancel"), Gtk::RESPONSE_CANCEL);
  dialog.add_button(labelOr(args.okLabel, okDefault), Gtk::RESPONSE_OK);
  dialog.set_default_response(Gtk::RESPONSE_OK);
}

int runFrame(Gtk::Dialog &dialog, const Args &args) {
  sigc::connection timeout = setupTimeout(dialog, args);
  dialog.show_all();
  dialog.present();
  const int response = dialog.run();
  // The slot holds the dialog by reference: it must not fire in a main loop
  // that runs after this one, when the dialog may be gone.
  timeout.disconnect();
  return response;
}

int exitStatus(int response, Accept accept) {
  if (response == Gtk::RESPONSE_OK ||
      (response == Gtk::RESPONSE_YES && accept == Accept::OkOrYes))
    return 0;
  return response == RESPONSE_TIMEOUT ? 5 : 1;
}

void keepAnswerStream() { answerFd = platform::keepStandardOutputApart(); }

int printError(const std::string &message) {
  std::fprintf(stderr, "Vyn-dialogs: %s\n", message.c_str());
  return 255;
}

int printResult(const Glib::ustring &line) {
  return writeAnswer(line.raw() + '\n');
}

int printResult(int value) { return writeAnswer(std::to_string(value) + '\n'); }

int printText(const char *text) { return writeAnswer(text); }

} // namespace vyn::dialogs
