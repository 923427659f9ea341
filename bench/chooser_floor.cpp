// The least gtkmm program that shows a file chooser dialog: what the
// toolkit's chooser costs by itself. It ends as soon as the dialog is mapped.
#include <gtkmm.h>

int main(int argc, char **argv) {
  Gtk::Main toolkit(argc, argv);
  Gtk::FileChooserDialog dialog("Floor", Gtk::FILE_CHOOSER_ACTION_OPEN);
  dialog.add_button("_Cancel", Gtk::RESPONSE_CANCEL);
  dialog.add_button("_Open", Gtk::RESPONSE_OK);
  if (argc > 1)
    dialog.set_current_folder(argv[1]);
  dialog.signal_map_event().connect([&dialog](GdkEventAny *) {
    dialog.response(Gtk::RESPONSE_OK);
    return false;
  });
  dialog.show_all();
  return dialog.run() == Gtk::RESPONSE_OK ? 0 : 1;
}
