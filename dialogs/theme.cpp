#include "dialogs/theme.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <gdkmm/screen.h>
#include <glib.h>
#include <glibmm/error.h>
#include <glibmm/fileutils.h>
#include <glibmm/keyfile.h>
#include <glibmm/miscutils.h>
#include <glibmm/ustring.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>

#include "dialogs/platform.h"
#include "utils/pathutils.h"

namespace vyn::dialogs {

namespace {

const char *const colourGroup = "Theme Colors";

bool hasKey(const Glib::KeyFile &file, const char *group, const char *key) {
  return file.has_group(group) && file.has_key(group, key);
}

// A colour is three integers, red first; a shorter or unreadable list keeps
// the colour it had.
std::vector<int> colour(Glib::KeyFile &file, const char *key,
                        const std::vector<int> &current) {
  try {
    const std::vector<int> values = file.get_integer_list(colourGroup, key);
    if (values.size() >= 3)
      return {values[0], values[1], values[2]};
  } catch (const Glib::Error &) {
  }
  return current;
}

// Real options files are a few hundred bytes. A longer one than this is
// taken for malformed and passed over, so that a huge file cannot fill the
// memory. The size that the file system reports bounds nothing (a file of
// /proc reads as empty, and some platforms' sizes hold 32 bits), so the
// reading itself stops one byte past the limit.
constexpr std::size_t largestOptionsFile = 1 << 20;

// Past int's range the conversion would be undefined; such colours are far
// outside anything a screen shows, so the nearest int stands for them.
int truncateToInt(float value) {
  if (value >= 2147483648.0f)
    return INT_MAX;
  if (value < -2147483648.0f)
    return INT_MIN;
  return static_cast<int>(value);
}

std::string colourLine(const char *name, const std::vector<int> &rgb) {
  return std::string("@define-color ") + name + " rgb(" +
         std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," +
         std::to_string(rgb[2]) + ");\n";
}

} // namespace

// A value that doesn't read as its type ends the file there: the keys read
// before it stay, nothing after it is taken.
void readOptions(const Glib::ustring &path, Settings &settings) {
  try {
    const std::optional<std::string> text =
        platform::readSmallFile(path, largestOptionsFile);
    if (!text)
      return;
    Glib::KeyFile file;
    if (!g_key_file_load_from_data(file.gobj(), text->data(), text->size(),
                                   G_KEY_FILE_NONE, nullptr))
      return;
    if (hasKey(file, "General", "Theme"))
      settings.theme = file.get_string("General", "Theme");
    if (hasKey(file, "General", "MultiUser"))
      settings.multiUser = file.get_boolean("General", "MultiUser");
    if (hasKey(file, "GUI", "FontFamily"))
      settings.fontFamily = file.get_string("GUI", "FontFamily");
    if (hasKey(file, "GUI", "FontSize"))
      settings.fontSize = file.get_integer("GUI", "FontSize");
    if (file.has_group(colourGroup)) {
      settings.background = colour(file, "Background", settings.background);
      settings.foreground = colour(file, "Foreground", settings.foreground);
      settings.highlight = colour(file, "Highlight", settings.highlight);
    }
  } catch (const Glib::Error &) {
  }
}

// Where the user's options file and icons live; empty when that would be
// under a program directory that is unknown (empty).
Glib::ustring userConfigDir(const Glib::ustring &programDir, bool multiUser) {
  const std::string settingsDir = Glib::getenv("VYN_SETTINGS");
  if (!settingsDir.empty())
    return settingsDir;
  if (!multiUser && programDir.empty())
    return Glib::ustring();
  if (!multiUser)
    return Glib::build_filename(programDir, "mysettings");
  const std::string localAppData = Glib::getenv("LOCALAPPDATA");
  if (!localAppData.empty())
    return Glib::build_filename(localAppData, "Vyn");
  return Glib::build_filename(g_get_user_config_dir(), "Vyn");
}

// The shade that Vyn's style sheets know as Vyn-dark: a tenth of a mid-tone
// background, a dark background lightened, a light one darkened less. The
// mixed precision gives the same integers as the editor.
std::vector<int> darkShade(const std::vector<int> &background) {
  const double luminance =
      (background[0] * 0.2126729 + background[1] * 0.7151521 +
       background[2] * 0.072175) /
      255;
  float factor = 0.1f;
  if (luminance < 0.2)
    factor = static_cast<float>(2.0 + (0.2 - luminance) / 0.2);
  else if (luminance > 0.5)
    factor = static_cast<float>(2 * ((luminance - 0.5) * 0.6) + 0.2);
  std::vector<int> shade;
  for (const int component : background)
    shade.push_back(truncateToInt(static_cast<float>(component) * factor));
  return shade;
}

// Text as a CSS string: quoted, with the quote, the backslash and the line
// breaks escaped (a line break as its code and a blank that ends it);
// every other byte passes as it is.
std::string cssString(const std::string &text) {
  std::string quoted = "\"";
  for (const char c : text) {
    switch (c) {
    case '"':
    case '\\':
      quoted += '\\';
      quoted += c;
      break;
    case '\n':
      quoted += "\\a ";
      break;
    case '\r':
      quoted += "\\d ";
      break;
    case '\f':
      quoted += "\\c ";
      break;
    default:
      quoted += c;
    }
  }
  return quoted + '"';
}

// The import of _Vyn.css, which does the styling itself. Something there
// that is not a regular file (a FIFO would keep the toolkit waiting for
// ever) is not imported; a missing file is still named. An unknown program
// directory has none.
std::string importLine(const Glib::ustring &programDir) {
  if (programDir.empty())
    return std::string();
  const std::string path =
      Glib::build_filename(programDir, "themes", "_Vyn.css");
  if (Glib::file_test(path, Glib::FILE_TEST_EXISTS) &&
      !Glib::file_test(path, Glib::FILE_TEST_IS_REGULAR))
    return std::string();
  return "@import " + cssString(platform::styleSheetPath(path)) + ";\n";
}

// Vyn's colours for _Vyn.css.
Glib::ustring generatedSheet(const Settings &settings,
                             const Glib::ustring &programDir) {
  return colourLine("Vyn-bg", settings.background) +
         colourLine("Vyn-fg", settings.foreground) +
         colourLine("Vyn-hl", settings.highlight) +
         colourLine("Vyn-dark", darkShade(settings.background)) +
         importLine(programDir);
}

// The family is a name, whatever it holds; "default" and an empty one leave
// it to the toolkit.
Glib::ustring fontRule(const Settings &settings) {
  const Glib::ustring size = std::to_string(settings.fontSize);
  if (settings.fontFamily.compare("default") == 0 ||
      settings.fontFamily.empty())
    return Glib::ustring::compose("* { font-size: %1pt}", size);
  return Glib::ustring::compose(
      "* { font-family: %1; font-size: %2pt}",
      Glib::ustring(cssString(settings.fontFamily.raw())), size);
}

namespace {

// The options file in dir; a directory that is unknown (empty) has none.
void readOptionsIn(const Glib::ustring &dir, Settings &settings) {
  if (!dir.empty())
    readOptions(Glib::build_filename(dir, "options"), settings);
}

// A style sheet that fails to load is left out whole and unreported: a
// broken theme must not keep the dialog from its script. The toolkit's own
// error report would print a warning for each deprecated rule, so the
// provider reports to a handler of ours instead, which passes over
// deprecations as the toolkit does and takes every other error.
void addProvider(const Glib::RefPtr<Gdk::Screen> &screen,
                 const Glib::ustring &source, bool fromFile,
                 unsigned int priority) {
  try {
    const auto provider = Gtk::CssProvider::create();
    bool failed = false;
    provider->signal_parsing_error().connect(
        [&failed](const Glib::RefPtr<const Gtk::CssSection> &,
                  const Glib::Error &error) {
          if (!error.matches(GTK_CSS_PROVIDER_ERROR,
                             GTK_CSS_PROVIDER_ERROR_DEPRECATED))
            failed = true;
        });
    if (fromFile)
      gtk_css_provider_load_from_path(provider->gobj(), source.c_str(),
                                      nullptr);
    else
      gtk_css_provider_load_from_data(provider->gobj(), source.data(),
                                      source.bytes(), nullptr);
    if (!failed)
      Gtk::StyleContext::add_provider_for_screen(screen, provider, priority);
  } catch (const Glib::Error &) {
  } catch (...) {
  }
}

// The toolkit parses its whole theme when it makes a screen's settings, and
// again at every change of the theme name or the dark preference, also to
// the value held: each parse costs a fifth of the start-up. With dark as the
// default before the settings exist, the theme is parsed once, dark at once,
// and setting the preference finds it held. Settings made earlier are set
// the ordinary way.
void preferDarkByDefault() {
  gpointer settingsClass = g_type_class_ref(GTK_TYPE_SETTINGS);
  GParamSpec *preference = g_object_class_find_property(
      G_OBJECT_CLASS(settingsClass), "gtk-application-prefer-dark-theme");
  if (preference != nullptr && G_IS_PARAM_SPEC_BOOLEAN(preference))
    G_PARAM_SPEC_BOOLEAN(preference)->default_value = TRUE;
  g_type_class_unref(settingsClass);
}

template <typename T>
void setUnlessHeld(Glib::PropertyProxy<T> setting, const T &value) {
  if (setting.get_value() != value)
    setting.set_value(value);
}

} // namespace

void applyTheme(const char *argv0) {
  const Glib::RefPtr<Gdk::Screen> screen = Gdk::Screen::get_default();
  if (!screen)
    return;
  preferDarkByDefault();
  const Glib::RefPtr<Gtk::Settings> toolkit =
      Gtk::Settings::get_for_screen(screen);
  setUnlessHeld(toolkit->property_gtk_theme_name(), Glib::ustring("Adwaita"));
  setUnlessHeld(toolkit->property_gtk_application_prefer_dark_theme(), true);

  // When the program's own place is unknown, nothing is read from a program
  // directory: "." would lend the look of whatever folder it runs in.
  const Glib::ustring programDir = utils::getExecutablePath(argv0);
  Settings settings;
  readOptionsIn(programDir, settings);
  readOptionsIn(userConfigDir(programDir, settings.multiUser), settings);

  const Glib::ustring themeFile =
      Glib::build_filename(programDir, "themes", settings.theme + ".css");
  if (!programDir.empty() && settings.theme.compare("Default") != 0 &&
      Glib::file_test(themeFile, Glib::FILE_TEST_IS_REGULAR))
    addProvider(screen, themeFile, true, GTK_STYLE_PROVIDER_PRIORITY_USER);
  else
    addProvider(screen, generatedSheet(settings, programDir), false,
                GTK_STYLE_PROVIDER_PRIORITY_USER);
  addProvider(screen, fontRule(settings), false,
              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

  if (!programDir.empty()) {
    try {
      Gtk::IconTheme::get_default()->append_search_path(
          Glib::build_filename(programDir, "images"));
    } catch (...) {
    }
  }

  // The user's file may have changed MultiUser, and with it the directory.
  const Glib::ustring userDir = userConfigDir(programDir, settings.multiUser);
  const Glib::ustring iconDir = Glib::build_filename(userDir, "icons");
  const Glib::ustring iconIndex =
      Glib::build_filename(iconDir, "Vyn-folders", "index.theme");
  if (!userDir.empty() &&
      Glib::file_test(iconIndex, Glib::FILE_TEST_IS_REGULAR)) {
    try {
      Gtk::IconTheme::get_default()->append_search_path(iconDir);
      Gtk::Settings::get_default()->property_gtk_icon_theme_name() =
          "Vyn-folders";
    } catch (...) {
    }
  }
}

} // namespace vyn::dialogs
