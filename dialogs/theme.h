// Vyn's look: the toolkit theme, colours, style sheets, font and icons from
// Vyn's options files.
#pragma once

#include <string>
#include <vector>

#include <glibmm/ustring.h>

namespace vyn::dialogs {

// Runs once, after the toolkit has started and before any window exists.
void applyTheme(const char *argv0);

// The theme's pieces that need no screen: the options files, the settings
// directory and the style sheet texts.

// Vyn's theme choices; each field keeps its default until an options file
// gives a value that reads in full.
struct Settings {
  Glib::ustring theme = "Default";
  std::vector<int> background = {72, 72, 72};
  std::vector<int> foreground = {170, 170, 170};
  std::vector<int> highlight = {227, 146, 67};
  Glib::ustring fontFamily = "default";
  int fontSize = 10;
  bool multiUser = true;
};

// Reads the options file at path into settings, up to its first value that
// doesn't read as its type; a missing, unreadable or malformed file, or one
// larger than 1 MiB, changes nothing.
void readOptions(const Glib::ustring &path, Settings &settings);

// Where the user's options file and icons live; empty when that would be
// under a program directory that is unknown (empty).
Glib::ustring userConfigDir(const Glib::ustring &programDir, bool multiUser);

// The shade of the background that Vyn's style sheets know as Vyn-dark.
std::vector<int> darkShade(const std::vector<int> &background);

// Text as a quoted CSS string.
std::string cssString(const std::string &text);

// The line that imports _Vyn.css from the program directory, or nothing.
std::string importLine(const Glib::ustring &programDir);

// The style sheet that defines Vyn's colours and imports _Vyn.css.
Glib::ustring generatedSheet(const Settings &settings,
                             const Glib::ustring &programDir);

// The rule that sets the options' font on all text.
Glib::ustring fontRule(const Settings &settings);

} // namespace vyn::dialogs
