#include "utils/pathutils.h"

namespace vyn::utils {

Glib::ustring getExecutablePath(const char *) { return "."; }

} // namespace vyn::utils
