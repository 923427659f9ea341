#include "utils/pathutils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>

#include <giomm/file.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <glibmm/convert.h>
#include <glibmm/error.h>
#include <glibmm/exception.h>
#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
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

// The link's bytes exactly, however long; file names here need not be
// UTF-8. Empty when the system cannot name the executable.
std::string executableFile() {
  gchar *target = g_file_read_link("/proc/self/exe", nullptr);
  if (target == nullptr)
    return std::string();
  std::string bytes(target);
  g_free(target);
  return bytes;
}

#endif

// The calls that write a new file, which differ in name and in types.
#ifdef _WIN32

constexpr int newFileFlags = _O_WRONLY | _O_BINARY | _O_NOINHERIT;

// Windows keeps no permission bits but the read-only flag, which the new
// file took from the mode when it was made.
void setPermissions(int, int) {}

long long writeSome(int fd, const char *bytes, std::size_t size) {
  return _write(fd, bytes,
                static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}

int closeFile(int fd) { return _close(fd); }

#else

constexpr int newFileFlags = O_WRONLY | O_CLOEXEC;

void setPermissions(int fd, int mode) { fchmod(fd, static_cast<mode_t>(mode)); }

long long writeSome(int fd, const char *bytes, std::size_t size) {
  return write(fd, bytes, size);
}

int closeFile(int fd) { return close(fd); }

#endif

bool writeAll(int fd, const std::string &contents) {
  for (std::size_t at = 0; at < contents.size();) {
    const long long written =
        writeSome(fd, contents.data() + at, contents.size() - at);
    if (written < 0 && errno == EINTR)
      continue;
    if (written < 0)
      return false;
    at += static_cast<std::size_t>(written);
  }
  return true;
}

[[noreturn]] void throwFileError(const char *what, const std::string &path,
                                 int error) {
  gchar *name = g_filename_display_name(path.c_str());
  const Glib::ustring message =
      Glib::ustring::compose("%1 \"%2\": %3", what, name, g_strerror(error));
  g_free(name);
  throw Glib::FileError(
      static_cast<Glib::FileError::Code>(g_file_error_from_errno(error)),
      message);
}

const char *const listFileName = "vynlist.txt";
const char *const extensionBreakers = " \t\f\v\n\r";
constexpr int linkBound = 40;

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

// A new file beside the target, made with no more permissions than the
// old one and then given exactly its bits on the descriptor (the umask may
// have narrowed them), takes the target's name once it holds the contents
// on disk. Nothing is changed by name after that: a link that someone put
// in the name meanwhile would lend another file the permissions.
void replaceFile(const std::string &target, const std::string &contents,
                 int mode) {
  std::string temporary = target + ".XXXXXX";
  const int fd = g_mkstemp_full(&temporary[0], newFileFlags, mode);
  if (fd < 0)
    throwFileError("Failed to create a file beside", target, errno);
  const auto fail = [&](const char *what, int error) {
    g_unlink(temporary.c_str());
    throwFileError(what, target, error);
  };
  // A file system without permissions keeps its own; the contents are
  // written all the same.
  setPermissions(fd, mode);
  const bool written = writeAll(fd, contents) && g_fsync(fd) == 0;
  const int writeError = errno;
  if (closeFile(fd) != 0 && written)
    fail("Failed to write", errno);
  if (!written)
    fail("Failed to write", writeError);
  if (g_rename(temporary.c_str(), target.c_str()) != 0)
    fail("Failed to replace", errno);
}

} // namespace

Glib::ustring getExecutablePath(const char *) {
  const std::string file = executableFile();
  // Without a name the directory is unknown; "." would be whatever folder
  // the program was started in.
  return file.empty() ? Glib::ustring()
                      : Glib::ustring(Glib::path_get_dirname(file));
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
      const std::string candidate = Glib::build_filename(dir.raw(), name);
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
  if (g_stat(target.c_str(), &existing) != 0)
    Glib::file_set_contents(target, contents);
  else
    replaceFile(target, contents, existing.st_mode & 0777);
}

} // namespace vyn::utils
