// Vyn-dialogs whose theming only switches the toolkit to its dark theme, once
// the screen's settings exist: what that costs when the theme is parsed a
// second time.
#include <gdkmm/screen.h>
#include <gtkmm/settings.h>

#include "dialogs/theme.h"

namespace vyn::dialogs {

void applyTheme(const char *) {
  const auto screen = Gdk::Screen::get_default();
  if (!screen)
    return;
  Gtk::Settings::get_for_screen(screen)
      ->property_gtk_application_prefer_dark_theme() = true;
}

} // namespace vyn::dialogs
