#include "dialogs/theme.h"

namespace vyn::dialogs {

void applyTheme(const char *) {}

} // namespace vyn::dialogs
