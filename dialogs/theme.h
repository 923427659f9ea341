// Vyn's look: the toolkit theme, colours, style sheets, font and icons from
// Vyn's options files.
#pragma once

namespace vyn::dialogs {

// Runs once, after the toolkit has started and before any window exists.
void applyTheme(const char *argv0);

} // namespace vyn::dialogs
