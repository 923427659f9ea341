// The file chooser's pieces that need no window: reading a --file-filter.
#pragma once

#include <vector>

#include <glibmm/ustring.h>

namespace vyn::dialogs {

// The parts of one --file-filter value ("Name | *.ext *.ext2"): the name
// shown in the filter menu and the glob patterns.
struct FileFilterParts {
  Glib::ustring name;
  std::vector<Glib::ustring> patterns;
};

// The name is the text before the first bar, trimmed of spaces and tabs, or
// the whole text when that is empty; the patterns are the words after it,
// or "*" when there are none. Bytes that are not UTF-8 in the name become
// replacement characters.
FileFilterParts parseFileFilter(const Glib::ustring &text);

} // namespace vyn::dialogs
