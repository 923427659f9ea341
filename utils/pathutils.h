// Path functions of Vyn's image input/output tools.
#pragma once

#include <string>

#include <glibmm/ustring.h>

namespace vyn::utils {

// The directory that holds the running executable, as the operating system
// records it; argv0 is not read, so a wrong or empty one does no harm.
// Empty when the system cannot name the executable (no /proc, or a path
// longer than it names).
Glib::ustring getExecutablePath(const char *argv0);

// The path without the extension of its base name ("a/img.tar.gz" gives
// "a/img.tar"); unchanged when the base name has none.
Glib::ustring removeExtension(const Glib::ustring &path);

// The extension of the path's base name without its dot, or empty. A base
// name has none when a blank or a line break follows its last dot.
Glib::ustring getExtension(const Glib::ustring &path);

// The first regular file in dir named "vynlist.txt" in any mix of case, or
// empty (also when dir can't be read).
std::string findVYNListFile(const Glib::ustring &dir);

// The file name in UTF-8: from the locale's character set, or, when the
// name is not valid there, byte by byte as ISO-8859-1.
Glib::ustring fname_to_utf8(const std::string &fname);

// True when path lies strictly below dir, by names alone.
bool isSubdir(const Glib::ustring &dir, const Glib::ustring &path);

// The end of path's chain of symbolic links; path itself when the chain has
// 40 links or more, or loops.
std::string resolveSymlinks(const std::string &path);

// Writes contents to the file at the end of path's chain of links, leaving
// the links as they are; a file that exists keeps its permissions, and is
// replaced whole or not at all.
void writeFileFollowingSymlinks(const std::string &path,
                                const std::string &contents);

} // namespace vyn::utils
