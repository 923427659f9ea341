// The least gtkmm program that shows one dialog: the floor that the
// program's start-up is measured against. It ends as soon as the dialog is
// mapped.
#include <gtkmm.h>

int main(int argc, char** argv) {
  Gtk::Main toolkit(argc, argv);
  Gtk::MessageDialog dialog("Floor", false, Gtk::MESSAGE_INFO, Gtk::BUTTONS_OK,
                            true);
  dialog.signal_map_event().connect([&dialog](GdkEventAny*) {
    dialog.response(Gtk::RESPONSE_OK);
    return false;
  });
  dialog.show_all();
  return dialog.run() == Gtk::RESPONSE_OK ? 0 : 1;
}
