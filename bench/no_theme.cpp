// Vyn-dialogs with theming left out: the floor that the theme's share of
// start-up is measured against. Linked before the core library, it stands
// in for the real applyTheme.
#include "dialogs/theme.h"

namespace vyn::dialogs {

void applyTheme(const char *) {}

} // namespace vyn::dialogs
