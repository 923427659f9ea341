// Information, warning, error and question messages: the answer is the exit
// status alone.
#include <gtkmm/messagedialog.h>

#include "dialogs/frame.h"

namespace vyn::dialogs {

namespace {

struct MessageLook {
  Gtk::MessageType type;
  const char *defaultTitle;
};

MessageLook lookOf(Kind kind) {
  switch (kind) {
  case Kind::Warning:
    return {Gtk::MESSAGE_WARNING, "Warning"};
  case Kind::Error:
    return {Gtk::MESSAGE_ERROR, "Error"};
  case Kind::Question:
    return {Gtk::MESSAGE_QUESTION, "Question"};
  default:
    return {Gtk::MESSAGE_INFO, "Information"};
  }
}

} // namespace

int runMessage(const Args &args) {
  const MessageLook look = lookOf(args.kind);
  const Glib::ustring message = shownText(args.text);
  Gtk::MessageDialog dialog(message, useMarkup(args, message), look.type,
                            Gtk::BUTTONS_NONE, true);
  frameWindow(dialog, args, look.defaultTitle);
  if (args.kind == Kind::Question) {
    dialog.add_button(labelOr(args.cancelLabel, "_No"), Gtk::RESPONSE_NO);
    dialog.add_button(labelOr(args.okLabel, "_Yes"), Gtk::RESPONSE_YES);
    dialog.set_default_response(Gtk::RESPONSE_YES);
  } else {
    dialog.add_button(labelOr(args.okLabel, "_OK"), Gtk::RESPONSE_OK);
    dialog.set_default_response(Gtk::RESPONSE_OK);
  }
  if (args.noWrap)
    unwrapLabels(*dialog.get_message_area());
  else
    breakLongWords(*dialog.get_message_area());
  return exitStatus(runFrame(dialog, args));
}

} // namespace vyn::dialogs
