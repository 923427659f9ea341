#include "utils/pathutils.h"

#include <cstddef>

#include <giomm/file.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <glibmm/convert.h>
#include <glibmm/error.h>
#include <glibmm/exception.h>
#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace vyn::utils {

namespace {

// The full path of the running executable, as the operating system records
// it, however long it is.
#ifdef _WIN32

std::string executableFile() {
  // Windows paths are at most 32767 units long; the bound only keeps a
  // misbehaving call from growing the buffer for ever.
  constexpr std::size_t longestPath = 32768;
  std::wstring wide(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, &wide[0], static_cast<DWORD>(wide.size()));
    if (length == 0)
      return std::string();
    // A path that fills the buffer may have been cut: ask again with more.
    if (length < wide.size() || wide.size() >= longestPath) {
      wide.resize(length);
      break;
    }
    wide.resize(wide.size() * 2);
  }
  const int units = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr,
                                       0, nullptr, nullptr);
  if (size <= 0)
    return std::string();
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, &bytes[0], size, nullptr,
                      nullptr);
  return bytes;
}

#else

// The link's bytes exactly; file names here need not be UTF-8.
std::string executableFile() {
  std::string bytes(256, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", &bytes[0], bytes.size());
    if (length < 0)
      return std::string();
    // readlink cuts a target that doesn't fit without saying so.
    if (static_cast<std::size_t>(length) < bytes.size()) {
      bytes.resize(static_cast<std::size_t>(length));
      return bytes;
    }
    bytes.resize(bytes.size() * 2);
  }
}

#endif

const char *const listFileName = "vynlist.txt";
const char *const extensionBreakers = " \t\f\v\n\r";
constexpr int linkBound = 40;

std::string joinPath(const std::string &dir, const std::string &name) {
  gchar *joined = g_build_filename(dir.c_str(), name.c_str(), nullptr);
  std::string result(joined);
  g_free(joined);
  return result;
}

// The byte position of the extension's dot in path, or npos when the base
// name has no extension. Bytes, not characters: a path need not be UTF-8,
// and for one that is, the ASCII dot and blanks split it alike.
std::string::size_type extensionDot(const std::string &path) {
  if (path.empty())
    return std::string::npos;
  const std::string base = Glib::path_get_basename(path);
  const auto dot = base.rfind('.');
  if (dot == std::string::npos)
    return dot;
  const auto blank = base.find_last_of(extensionBreakers);
  if (blank != std::string::npos && blank > dot)
    return std::string::npos;
  return dot + path.size() - base.size();
}

} // namespace

Glib::ustring getExecutablePath(const char *) {
  return Glib::path_get_dirname(executableFile());
}

Glib::ustring removeExtension(const Glib::ustring &path) {
  const std::string &bytes = path.raw();
  const auto dot = extensionDot(bytes);
  return dot == std::string::npos ? path : Glib::ustring(bytes.substr(0, dot));
}

Glib::ustring getExtension(const Glib::ustring &path) {
  const std::string &bytes = path.raw();
  const auto dot = extensionDot(bytes);
  return dot == std::string::npos ? Glib::ustring()
                                  : Glib::ustring(bytes.substr(dot + 1));
}

std::string findVYNListFile(const Glib::ustring &dir) {
  try {
    Glib::Dir listing(dir);
    for (const std::string &name : listing) {
      if (Glib::ustring(name).lowercase().compare(listFileName) != 0)
        continue;
      const std::string candidate = joinPath(dir, name);
      if (Glib::file_test(candidate, Glib::FILE_TEST_IS_REGULAR))
        return candidate;
    }
  } catch (const Glib::Exception &) {
  }
  return std::string();
}

Glib::ustring fname_to_utf8(const std::string &fname) {
  try {
    return Glib::locale_to_utf8(fname);
  } catch (const Glib::Error &) {
    return Glib::convert_with_fallback(fname, "UTF-8", "ISO-8859-1", "?");
  }
}

bool isSubdir(const Glib::ustring &dir, const Glib::ustring &path) {
  return Gio::File::create_for_path(path)->has_prefix(
      Gio::File::create_for_path(dir));
}

std::string resolveSymlinks(const std::string &path) {
  std::string current = path;
  for (int reads = 1;; ++reads) {
    gchar *target = g_file_read_link(current.c_str(), nullptr);
    if (target == nullptr)
      return current;
    std::string next(target);
    g_free(target);
    if (!Glib::path_is_absolute(next))
      next = Glib::build_filename(Glib::path_get_dirname(current), next);
    if (reads == linkBound)
      return path;
    current = next;
  }
}

void writeFileFollowingSymlinks(const std::string &path,
                                const std::string &contents) {
  const std::string target = resolveSymlinks(path);
  GStatBuf existing;
  if (g_stat(target.c_str(), &existing) != 0) {
    Glib::file_set_contents(target, contents);
    return;
  }
  // The contents arrive in a new file that replaces the old one. Made with
  // the old one's permissions it is never readable by more people; the
  // umask may have narrowed them, so they are set again after. A file
  // system without permissions keeps its own, the contents being written.
  const int mode = existing.st_mode & 0777;
  GError *error = nullptr;
  if (!g_file_set_contents_full(
          target.c_str(), contents.data(), static_cast<gssize>(contents.size()),
          static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                             G_FILE_SET_CONTENTS_ONLY_EXISTING),
          mode, &error))
    throw Glib::FileError(error);
  g_chmod(target.c_str(), mode);
}

} // namespace vyn::utils
