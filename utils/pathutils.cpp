#include "utils/pathutils.h"

#include <array>
#include <cstddef>

#include <giomm/file.h>
#include <glib.h>
#include <glibmm/convert.h>
#include <glibmm/error.h>
#include <glibmm/exception.h>
#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <climits>
#include <unistd.h>
#endif

namespace vyn::utils {

namespace {

// The operating system's part of getExecutablePath, in the form that Windows
// gives it: the executable's full path as UTF-16 into a bounded buffer, then
// UTF-16 to UTF-8 into a bounded buffer. Neither writes past capacity units
// nor adds a terminator there; the caller's buffers are zero-filled.
#ifdef _WIN32

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t");

void executableFileUtf16(char16_t *units, std::size_t capacity) {
  GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t *>(units),
                     static_cast<DWORD>(capacity));
}

void utf16ToUtf8(const char16_t *units, char *bytes, std::size_t capacity) {
  WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<const wchar_t *>(units), -1,
                      bytes, static_cast<int>(capacity), nullptr, nullptr);
}

#else

// File names here are bytes, mostly but not always UTF-8. A byte that is not
// part of valid UTF-8 travels as a lone low surrogate (U+DC80 to U+DCFF) and
// comes back as the same byte, so that every path survives the round trip.
constexpr char32_t escapedByteBase = 0xDC00;

bool isEscapedByte(char32_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

void executableFileUtf16(char16_t *units, std::size_t capacity) {
  std::array<char, PATH_MAX> bytes{};
  const ssize_t length = readlink("/proc/self/exe", bytes.data(), bytes.size());
  std::size_t written = 0;
  for (const char *at = bytes.data(), *end = at + (length > 0 ? length : 0);
       at < end;) {
    char32_t character = g_utf8_get_char_validated(at, end - at);
    std::size_t used = 0;
    if (character >= 0x80000000u) {
      character = escapedByteBase + static_cast<unsigned char>(*at);
      used = 1;
    } else {
      used = g_unichar_to_utf8(character, nullptr);
    }
    const std::size_t needed = character > 0xFFFF ? 2 : 1;
    if (written + needed > capacity)
      return;
    if (needed == 2) {
      const char32_t offset = character - 0x10000;
      units[written++] = static_cast<char16_t>(0xD800 + (offset >> 10));
      units[written++] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    } else {
      units[written++] = static_cast<char16_t>(character);
    }
    at += used;
  }
}

void utf16ToUtf8(const char16_t *units, char *bytes, std::size_t capacity) {
  std::size_t written = 0;
  for (std::size_t at = 0; units[at] != 0;) {
    char32_t character = units[at++];
    std::array<char, 6> encoded{};
    std::size_t length = 1;
    if (isEscapedByte(character)) {
      encoded[0] = static_cast<char>(character - escapedByteBase);
    } else {
      const char32_t next = units[at];
      if (character >= 0xD800 && character <= 0xDBFF && next >= 0xDC00 &&
          next <= 0xDFFF) {
        character = 0x10000 + ((character - 0xD800) << 10) + (next - 0xDC00);
        ++at;
      } else if (character >= 0xD800 && character <= 0xDFFF) {
        character = 0xFFFD;
      }
      length = g_unichar_to_utf8(character, encoded.data());
    }
    if (written + length > capacity)
      return;
    for (std::size_t i = 0; i < length; ++i)
      bytes[written++] = encoded[i];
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

// The position of the extension's dot in path, or npos when the base name
// has no extension.
Glib::ustring::size_type extensionDot(const Glib::ustring &path) {
  if (path.empty())
    return Glib::ustring::npos;
  const Glib::ustring base = Glib::path_get_basename(path);
  const auto dot = base.rfind('.');
  if (dot == Glib::ustring::npos)
    return dot;
  const auto blank = base.find_last_of(extensionBreakers);
  if (blank != Glib::ustring::npos && blank > dot)
    return Glib::ustring::npos;
  return dot + path.length() - base.length();
}

} // namespace

Glib::ustring getExecutablePath(const char *) {
  std::array<char16_t, 512> wide{};
  std::array<char, 512> utf8{};
  executableFileUtf16(wide.data(), wide.size() - 1);
  utf16ToUtf8(wide.data(), utf8.data(), utf8.size() - 1);
  return Glib::path_get_dirname(utf8.data());
}

Glib::ustring removeExtension(const Glib::ustring &path) {
  const auto dot = extensionDot(path);
  return dot == Glib::ustring::npos ? path : path.substr(0, dot);
}

Glib::ustring getExtension(const Glib::ustring &path) {
  const auto dot = extensionDot(path);
  return dot == Glib::ustring::npos ? Glib::ustring() : path.substr(dot + 1);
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
  Glib::file_set_contents(resolveSymlinks(path), contents);
}

} // namespace vyn::utils
