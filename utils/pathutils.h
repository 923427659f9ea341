// Path functions of Vyn's image input/output tools.
#pragma once

#include <glibmm/ustring.h>

namespace vyn::utils {

// The directory that holds the running executable.
Glib::ustring getExecutablePath(const char *argv0);

} // namespace vyn::utils
