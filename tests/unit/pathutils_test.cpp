/*
 * Checks the path helpers on plain strings and on real files and links in a temporary directory.
 * To see inside a write, the executable defines its own rename and fchmod, which do their extra
 * work only while the global watch pointer is set. A test points it at a local Watch, calls the
 * writer, clears it and then reads the recorded modes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <glib.h>
#include <glibmm/fileutils.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/unit/temp_dir.h"
#include "utils/pathutils.h"

// What happens to a new file on its way to a watched name. These calls are
// taken over in this executable, GLib's own among them, and passed on to
// the C library.
namespace {
// The test fills in the two strings before the write; the two replaced calls fill in the modes. A
// mode left at -1 means that its call was not seen.
struct Watch {
  std::string name;
  // When set: someone who can write the folder puts a link to this file in
  // the name just after the new file took it.
  std::string linkedIn;
  // The permission bits of the file that takes the name, as it takes it.
  int modeAtRename = -1;
  // The new file's bits as they were when it was given its own, on its
  // descriptor; -1 when they never were.
  int modeBeforeChange = -1;
};
// Shared by the tests and the replaced calls. It must be null again before the Watch it points at
// goes out of scope.
Watch *watch = nullptr;

// RTLD_NEXT searches the libraries after this executable. Calling the function by its plain name
// would reach the replacement again and recurse without end.
template <typename Call> Call realCall(const char *name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}
} // namespace

// C linkage gives the symbol the name under which shared libraries look it up, so their calls land
// here too.
extern "C" int rename(const char *from, const char *to) noexcept {
  static const auto real =
      realCall<int (*)(const char *, const char *)>("rename");
  // The names are compared as text, so the watched name must be spelled just as the writer passes
  // it, with links already resolved.
  const bool watched = watch != nullptr && watch->name == to;
  struct stat status;
  // Read before the real call, as the old name is gone after a successful one. The mask drops the
  // file type and keeps the permission, set-id and sticky bits.
  if (watched && lstat(from, &status) == 0)
    watch->modeAtRename = status.st_mode & 07777;
  const int result = real(from, to);
  // Plays the other user at the earliest moment after the rename, so that any later step going by
  // name meets the link instead of the new file.
  if (watched && result == 0 && !watch->linkedIn.empty()) {
    unlink(to);
    symlink(watch->linkedIn.c_str(), to);
  }
  return result;
}

extern "C" int fchmod(int fd, mode_t mode) noexcept {
  static const auto real = realCall<int (*)(int, mode_t)>("fchmod");
  struct stat status;
  // Only the first change is recorded, and before it takes effect, so the value shows the bits the
  // file was created with.
  if (watch != nullptr && watch->modeBeforeChange < 0 &&
      fstat(fd, &status) == 0)
    watch->modeBeforeChange = status.st_mode & 07777;
  return real(fd, mode);
}

namespace vyn::utils {
namespace {

namespace fs = std::filesystem;

class TempDir : public TempDirTest {
protected:
  // Reads the bytes unaltered, blanks and line feeds included. A file that cannot be opened gives
  // an empty string.
  std::string readFile(const std::string &name) const {
    std::ifstream in(path(name));
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // name0 -> name1 -> ... -> name<count-1> -> end, every target relative.
  void makeChain(const std::string &name, int count,
                 const std::string &end) const {
    for (int i = 0; i < count; ++i) {
      const std::string target =
          i + 1 < count ? name + std::to_string(i + 1) : end;
      // Links are made from the front, so most point at a name that does not exist yet, which a
      // symbolic link may do.
      fs::create_symlink(target, path(name + std::to_string(i)));
    }
  }
};

TEST(Extension, TakesOnlyTheBaseNamesLastDotWithNoBlankAfterIt) {
  // A path can change though its extension is empty: "a/name." loses its dot. The no-break space
  // does not count as a blank. Its literals are split because a "c" straight after \xa0 would be
  // read as another hex digit.
  const struct {
    const char *path;
    const char *withoutExtension;
    const char *extension;
  } cases[] = {
      {"photos.d/readme", "photos.d/readme", ""},
      {"a/img.tar.gz", "a/img.tar", "gz"},
      {"a/name.", "a/name", ""},
      {"a/.profile", "a/", "profile"},
      {".bashrc", "", "bashrc"},
      {"a/my photo.jpg", "a/my photo", "jpg"},
      {"a/x.b c", "a/x.b c", ""},
      {"a/x.b\tc", "a/x.b\tc", ""},
      {"a/x.b\nc", "a/x.b\nc", ""},
      {"a/x.b\rc", "a/x.b\rc", ""},
      {"a/x.b\fc", "a/x.b\fc", ""},
      {"a/x.b\vc", "a/x.b\vc", ""},
      {"a/x.b\xc2\xa0"
       "c",
       "a/x",
       "b\xc2\xa0"
       "c"},
      {"\xc3\xa9t\xc3\xa9/\xc3\xbc.raw", "\xc3\xa9t\xc3\xa9/\xc3\xbc", "raw"},
      {"noext", "noext", ""},
      {"", "", ""},
      // Not UTF-8: the same rule, byte by byte.
      {"\xf0.x", "\xf0", "x"},
      {"a\xf0/x.txt", "a\xf0/x", "txt"},
      {"\xff\xfe/b\xe9.\xc3", "\xff\xfe/b\xe9", "\xc3"},
      {"d.\xe9/n\xe9", "d.\xe9/n\xe9", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("path: ") + c.path);
    EXPECT_EQ(removeExtension(c.path).raw(), c.withoutExtension);
    EXPECT_EQ(getExtension(c.path).raw(), c.extension);
  }
}

using ListFile = TempDir;

TEST_F(ListFile, FindsTheNameInAnyCaseAndKeepsItsSpelling) {
  write("other.txt", "");
  write("VynList.TXT", "a\n");
  EXPECT_EQ(findVYNListFile(dir), path("VynList.TXT"));
}

// Needs a file system that tells upper from lower case, since the directory and the file differ in
// nothing else.
TEST_F(ListFile, SkipsADirectoryOfThatName) {
  fs::create_directory(path("vynlist.txt"));
  EXPECT_EQ(findVYNListFile(dir), "");
  write("VYNLIST.txt", "");
  EXPECT_EQ(findVYNListFile(dir), path("VYNLIST.txt"));
}

TEST_F(ListFile, GivesEmptyForNoFileAndForAMissingDirectory) {
  write("vynlist.txt.bak", "");
  EXPECT_EQ(findVYNListFile(dir), "");
  EXPECT_EQ(findVYNListFile(path("missing")), "");
}

TEST(FileNameToUtf8, ReadsInvalidBytesAsLatin1) {
  // Copied into a string, because a later setlocale may overwrite the text its earlier result
  // points to.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  EXPECT_EQ(fname_to_utf8("A\xe9").raw(), "A\xc3\xa9");
  EXPECT_EQ(fname_to_utf8("caf\xc3\xa9.raw").raw(), "caf\xc3\xa9.raw");
  EXPECT_EQ(fname_to_utf8("").raw(), "");
  std::setlocale(LC_ALL, saved.c_str());
}

// /x/bc starts with the text /x/b but is no element below it, so comparing prefixes alone would
// fail here.
TEST(IsSubdir, IsTrueOnlyStrictlyBelowByWholeElements) {
  const struct {
    const char *dir;
    const char *path;
    bool below;
  } cases[] = {
      {"/x/a", "/x/a/b/c.txt", true}, {"/x/a", "/x/a", false},
      {"/x/b", "/x/bc", false},       {"/x/a/b/c.txt", "/x/a", false},
      {"/x/a", "/x/a/b", true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(isSubdir(c.dir, c.path), c.below) << c.dir << " " << c.path;
}

using Links = TempDir;

std::string octal(fs::perms permissions) {
  std::ostringstream text;
  text << std::oct << static_cast<unsigned>(permissions);
  return text.str();
}

TEST_F(Links, LeavesAPathThatIsNoLink) {
  write("plain", "");
  EXPECT_EQ(resolveSymlinks(path("plain")), path("plain"));
  EXPECT_EQ(resolveSymlinks(path("missing")), path("missing"));
}

// Pins the limit from both sides. Past it the result is the argument itself, not the link reached
// so far.
TEST_F(Links, FollowsThirtyNineLinksButGivesUpAtForty) {
  write("end", "");
  makeChain("short", 39, "end");
  makeChain("long", 40, "end");
  EXPECT_EQ(resolveSymlinks(path("short0")), path("end"));
  EXPECT_EQ(resolveSymlinks(path("long0")), path("long0"));
}

TEST_F(Links, GivesTheArgumentForALoop) {
  fs::create_symlink("b", path("a"));
  fs::create_symlink("a", path("b"));
  EXPECT_EQ(resolveSymlinks(path("a")), path("a"));
}

TEST_F(Links, GivesTheMissingTargetOfADanglingLink) {
  fs::create_symlink(path("gone"), path("dangling"));
  EXPECT_EQ(resolveSymlinks(path("dangling")), path("gone"));
}

TEST_F(Links, TakesARelativeTargetAgainstTheLinksDirectory) {
  fs::create_directory(path("sub"));
  write("file", "");
  fs::create_symlink("../file", path("sub/link"));
  const fs::path saved = fs::current_path();
  // Away from the test's directory, a target taken against the current directory would give a
  // different path. The expected result also keeps its ".." as written.
  fs::current_path("/");
  EXPECT_EQ(resolveSymlinks(path("sub/link")), path("sub/../file"));
  fs::current_path(saved);
}

TEST_F(Links, WritesThroughTwoLinksAndKeepsThem) {
  write("file", "old");
  fs::create_symlink("file", path("inner"));
  fs::create_symlink(path("inner"), path("outer"));
  writeFileFollowingSymlinks(path("outer"), "new contents");
  EXPECT_EQ(readFile("file"), "new contents");
  // Asserted, since read_symlink below throws on a name that is no longer a link.
  ASSERT_TRUE(fs::is_symlink(path("outer")));
  ASSERT_TRUE(fs::is_symlink(path("inner")));
  EXPECT_EQ(fs::read_symlink(path("outer")), path("inner"));
  EXPECT_EQ(fs::read_symlink(path("inner")), "file");
}

// Sets the umask for one scope.
class Umask {
public:
  // umask returns the mask it replaces, which the destructor puts back. The mask belongs to the
  // whole process, not to this object.
  explicit Umask(mode_t mask) : saved(umask(mask)) {}
  ~Umask() { umask(saved); }

private:
  mode_t saved;
};

// The masks would take bits away from a mode given only at creation: 0664 under 022 becomes 0644.
// The early bits may be fewer than the old file's but not others: for 0640, 0600 passes and 0644
// fails, as 0644 & ~0640 leaves 04.
TEST_F(Links, WritingKeepsTheFilesPermissionsExactlyBeforeItTakesTheName) {
  for (const mode_t mask : {022, 077}) {
    const Umask scope(mask);
    for (const int mode : {0600, 0640, 0664, 0777}) {
      SCOPED_TRACE("umask " + octal(fs::perms(mask)) + ", mode " +
                   octal(fs::perms(mode)));
      write("file", "old");
      // Set explicitly, because the mode the file was created with depended on the umask.
      fs::permissions(path("file"), fs::perms(mode));
      fs::create_symlink("file", path("link"));
      Watch watched;
      watched.name = path("file");
      watch = &watched;
      writeFileFollowingSymlinks(path("link"), "new");
      watch = nullptr;
      EXPECT_EQ(readFile("file"), "new");
      EXPECT_EQ(octal(fs::status(path("file")).permissions()),
                octal(fs::perms(mode)));
      // Checked at the rename as well as afterwards, so bits corrected only once the file has its
      // name would fail.
      EXPECT_EQ(octal(fs::perms(watched.modeAtRename)), octal(fs::perms(mode)));
      // Never readable by more people than the old file, even for a moment.
      EXPECT_TRUE(watched.modeBeforeChange >= 0 &&
                  (watched.modeBeforeChange & ~mode) == 0)
          << (watched.modeBeforeChange < 0
                  ? "its bits never set on its descriptor"
                  : "made with " + octal(fs::perms(watched.modeBeforeChange)));
      EXPECT_EQ(fs::read_symlink(path("link")), "file");
      // The next round makes the link anew, and create_symlink throws when the name is taken.
      fs::remove(path("link"));
      fs::remove(path("file"));
    }
    // A new file is made as any other, under the umask.
    writeFileFollowingSymlinks(path("new"), "made");
    EXPECT_EQ(readFile("new"), "made");
    // 0644 under the mask 022 and 0600 under 077.
    EXPECT_EQ(octal(fs::status(path("new")).permissions()),
              octal(fs::perms(0666 & ~mask)));
    fs::remove(path("new"));
  }
}

// Setting permissions by name after the rename would follow the planted link and give the other
// file 0664. Its mode must stay 0, and its size shows that the new text did not go there either.
TEST_F(Links, ALinkSwappedInAfterTheWriteLendsNoOneThePermissions) {
  const std::string other = write("other", "someone else's");
  fs::permissions(other, fs::perms::none);
  write("file", "old");
  fs::permissions(path("file"), fs::perms(0664));
  Watch watched;
  watched.name = path("file");
  watched.linkedIn = other;
  watch = &watched;
  writeFileFollowingSymlinks(path("file"), "new");
  watch = nullptr;
  EXPECT_EQ(octal(fs::status(other).permissions()), "0");
  EXPECT_EQ(fs::file_size(other), std::string("someone else's").size());
}

// Three ways to fail: a missing parent folder, a directory as the target, and a link that leads to
// a directory. Listing both folders afterwards would reveal a leftover temporary file.
TEST_F(Links, AWriteThatFailsThrowsAndLeavesNothingBehind) {
  fs::create_directory(path("folder"));
  fs::create_symlink("folder", path("link"));
  for (const char *name : {"no/such/file", "folder", "link"}) {
    EXPECT_THROW(writeFileFollowingSymlinks(path(name), "x"), Glib::FileError)
        << name;
  }
  std::vector<std::string> left;
  for (const auto &entry : fs::directory_iterator(dir))
    left.push_back(entry.path().filename());
  // A directory is listed in no fixed order, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"folder", "link"}));
  EXPECT_TRUE(fs::is_empty(path("folder")));
}

} // namespace
} // namespace vyn::utils
