// Choosing files or folders to open, or a name to save under: the answer is
// the chosen absolute paths on one line.
#include "dialogs/filechooser.h"

#include <functional>
#include <string>

#include <glibmm/convert.h>
#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>
#include <gtk/gtk.h>
#include <gtkmm/entry.h>
#include <gtkmm/entrycompletion.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/filefilter.h>
#include <gtkmm/revealer.h>

#include "dialogs/frame.h"

namespace vyn::dialogs {

namespace {

// Works on bytes: the command line is not validated as UTF-8, and no byte
// of a multi-byte character is ASCII white space or a bar.
std::string trimSpacesAndTabs(const std::string &text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos)
    return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::vector<Glib::ustring> words(const std::string &text) {
  static const char whiteSpace[] = " \t\n\r\v\f";
  std::vector<Glib::ustring> found;
  auto start = text.find_first_not_of(whiteSpace);
  while (start != std::string::npos) {
    const auto end = text.find_first_of(whiteSpace, start);
    found.emplace_back(text.substr(start, end - start));
    start = text.find_first_not_of(whiteSpace, end);
  }
  return found;
}

Gtk::FileChooserAction actionOf(const Args &args) {
  if (args.directory)
    return args.save ? Gtk::FILE_CHOOSER_ACTION_CREATE_FOLDER
                     : Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER;
  return args.save ? Gtk::FILE_CHOOSER_ACTION_SAVE
                   : Gtk::FILE_CHOOSER_ACTION_OPEN;
}

void addFilters(Gtk::FileChooser &chooser,
                const std::vector<Glib::ustring> &filterTexts) {
  bool first = true;
  for (const Glib::ustring &text : filterTexts) {
    const FileFilterParts parsed = parseFileFilter(text);
    auto filter = Gtk::FileFilter::create();
    filter->set_name(parsed.name);
    for (const Glib::ustring &pattern : parsed.patterns)
      filter->add_pattern(pattern);
    chooser.add_filter(filter);
    if (first)
      chooser.set_filter(filter);
    first = false;
  }
}

// Relative names are taken against the current directory, dot and dot-dot
// components left as they are.
std::string absolutePath(const std::string &name) {
  if (Glib::path_is_absolute(name))
    return name;
  return Glib::build_filename(Glib::get_current_dir(), name);
}

void setInitialPlace(Gtk::FileChooser &chooser, const Args &args) {
  if (args.filename.empty())
    return;
  const std::string path = absolutePath(args.filename.raw());
  if (Glib::file_test(path, Glib::FILE_TEST_IS_DIR)) {
    chooser.set_current_folder(path);
  } else if (args.save) {
    chooser.set_current_folder(Glib::path_get_dirname(path));
    // The name field holds UTF-8 and the chooser turns it back into the
    // file-name encoding; raw bytes that are not UTF-8 would crash it.
    chooser.set_current_name(
        Glib::filename_display_name(Glib::path_get_basename(path)));
  } else {
    chooser.set_filename(path);
  }
}

// File names keep the bytes the toolkit gives, whatever their encoding.
Glib::ustring joinPaths(const std::vector<std::string> &paths,
                        const Glib::ustring &separator) {
  std::string joined;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0)
      joined += separator.raw();
    joined += paths[i];
  }
  return joined;
}

// Calls visit on widget and on every widget inside it, the toolkit's
// internal ones included.
void forEachWidget(Gtk::Widget &widget,
                   const std::function<void(Gtk::Widget &)> &visit) {
  visit(widget);
  if (auto *container = dynamic_cast<Gtk::Container *>(&widget))
    container->forall(
        [&visit](Gtk::Widget &child) { forEachWidget(child, visit); });
}

// The chooser sets its own size (here 1096 x 822) whenever its widget says
// that its default size changed: first while the window is being shown,
// before it is placed, then again when it maps. Setting the asked size right
// after each time makes it the size the window is centred for. A dimension
// that was not asked for keeps the chooser's own choice; the toolkit keeps
// the window no smaller than its content. The window is found from the
// widget, as the signal also comes while the dialog is being destroyed.
void holdAskedSize(GtkWidget *chooserWidget, gpointer) {
  GtkWidget *toplevel = gtk_widget_get_toplevel(chooserWidget);
  if (!GTK_IS_WINDOW(toplevel))
    return;
  GtkWindow *window = GTK_WINDOW(toplevel);
  int width = -1;
  int height = -1;
  gtk_window_get_default_size(window, &width, &height);
  // Reading the chooser's own size measures every widget of the window,
  // so it is read only for a dimension that was not asked for.
  if (width <= 0 || height <= 0) {
    int ownWidth = 0;
    int ownHeight = 0;
    gtk_window_get_size(window, &ownWidth, &ownHeight);
    width = width > 0 ? width : ownWidth;
    height = height > 0 ? height : ownHeight;
  }
  gtk_window_resize(window, width, height);
}

void keepAskedSize(Gtk::FileChooserDialog &chooser) {
  for (Gtk::Widget *child : chooser.get_content_area()->get_children()) {
    GtkWidget *widget = child->gobj();
    if (GTK_IS_FILE_CHOOSER_WIDGET(widget) &&
        g_signal_lookup("default-size-changed", G_OBJECT_TYPE(widget)) != 0)
      g_signal_connect_after(widget, "default-size-changed",
                             G_CALLBACK(holdAskedSize), nullptr);
  }
}

// The name field completes names from its folder. When that folder has
// loaded while the field has the keyboard focus, the toolkit writes the
// names' common start into it (the whole name of a folder's only file) as if
// it had been typed, and Enter would answer that existing file. The save
// chooser's field holds only what the script gave or the person types;
// Tab still completes on request.
void keepNameAsTyped(Gtk::FileChooserDialog &chooser) {
  const GType nameFieldType = g_type_from_name("GtkFileChooserEntry");
  if (nameFieldType == 0)
    return;
  forEachWidget(chooser, [nameFieldType](Gtk::Widget &widget) {
    auto *field = dynamic_cast<Gtk::Entry *>(&widget);
    if (!field || !G_TYPE_CHECK_INSTANCE_TYPE(widget.gobj(), nameFieldType))
      return;
    if (const Glib::RefPtr<Gtk::EntryCompletion> completion =
            field->get_completion())
      completion->signal_insert_prefix().connect(
          [](const Glib::ustring &) { return true; }, false);
  });
}

// A bar of the chooser that slides in (the typed-location bar after Ctrl+L)
// leaves its field without a window until the first frame of the slide,
// though the field already has the keyboard focus: keys that come meanwhile
// are lost, and the toolkit warns about each. The chooser's bars appear at
// once instead.
void showBarsAtOnce(Gtk::FileChooserDialog &chooser) {
  forEachWidget(chooser, [](Gtk::Widget &widget) {
    if (auto *bar = dynamic_cast<Gtk::Revealer *>(&widget))
      bar->set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_NONE);
  });
}

} // namespace

FileFilterParts parseFileFilter(const Glib::ustring &text) {
  const std::string &whole = text.raw();
  const auto bar = whole.find('|');
  const std::string namePart = whole.substr(0, bar);
  const std::string patternPart =
      bar == std::string::npos ? std::string() : whole.substr(bar + 1);
  FileFilterParts parsed;
  const std::string name = trimSpacesAndTabs(namePart);
  // The name is drawn in the filter menu, which takes only valid UTF-8.
  parsed.name = Glib::ustring(name.empty() ? whole : name).make_valid();
  parsed.patterns = words(patternPart);
  if (parsed.patterns.empty())
    parsed.patterns.emplace_back("*");
  return parsed;
}

int runFileSelection(const Args &args) {
  Gtk::FileChooserDialog chooser("", actionOf(args));
  frameWindow(chooser, args,
              args.save ? "Select a file to save" : "Select a file");
  if (args.width <= 0 && args.height <= 0)
    chooser.set_default_size(800, 500);
  keepAskedSize(chooser);
  addCancelOk(chooser, args, args.save ? "_Save" : "_Open");
  chooser.set_select_multiple(args.multiple && !args.save);
  chooser.set_do_overwrite_confirmation(args.confirmOverwrite);
  addFilters(chooser, args.fileFilters);
  setInitialPlace(chooser, args);
  if (args.save)
    keepNameAsTyped(chooser);
  showBarsAtOnce(chooser);
  const int status = exitStatus(runFrame(chooser, args));
  if (status != 0)
    return status;
  const std::vector<std::string> chosen = chooser.get_filenames();
  if (chosen.empty())
    return 1;
  return printResult(joinPaths(chosen, args.separator));
}

} // namespace vyn::dialogs
