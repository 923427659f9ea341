#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <glib.h>
#include <glibmm/fileutils.h>
#include <sys/stat.h>

#include "tests/unit/temp_dir.h"
#include "utils/pathutils.h"

namespace vyn::utils {
namespace {

namespace fs = std::filesystem;

class TempDir : public TempDirTest {
protected:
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
      fs::create_symlink(target, path(name + std::to_string(i)));
    }
  }
};

TEST(Extension, TakesOnlyTheBaseNamesLastDotWithNoBlankAfterIt) {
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
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  EXPECT_EQ(fname_to_utf8("A\xe9").raw(), "A\xc3\xa9");
  EXPECT_EQ(fname_to_utf8("caf\xc3\xa9.raw").raw(), "caf\xc3\xa9.raw");
  EXPECT_EQ(fname_to_utf8("").raw(), "");
  std::setlocale(LC_ALL, saved.c_str());
}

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
  ASSERT_TRUE(fs::is_symlink(path("outer")));
  ASSERT_TRUE(fs::is_symlink(path("inner")));
  EXPECT_EQ(fs::read_symlink(path("outer")), path("inner"));
  EXPECT_EQ(fs::read_symlink(path("inner")), "file");
}

TEST_F(Links, WritingKeepsTheFilesPermissions) {
  // The usual umask, which would narrow the last two.
  const mode_t savedMask = umask(022);
  for (const auto permissions :
       {fs::perms(0600), fs::perms(0640), fs::perms(0664), fs::perms(0777)}) {
    write("file", "old");
    fs::permissions(path("file"), permissions);
    fs::create_symlink("file", path("link"));
    writeFileFollowingSymlinks(path("link"), "new");
    EXPECT_EQ(readFile("file"), "new");
    EXPECT_EQ(octal(fs::status(path("file")).permissions()),
              octal(permissions));
    fs::remove(path("link"));
    fs::remove(path("file"));
  }
  writeFileFollowingSymlinks(path("new"), "made");
  EXPECT_EQ(readFile("new"), "made");
  EXPECT_EQ(octal(fs::status(path("new")).permissions()), "644");
  umask(savedMask);
}

TEST_F(Links, WriteToAMissingDirectoryThrows) {
  EXPECT_THROW(writeFileFollowingSymlinks(path("no/such/file"), "x"),
               Glib::FileError);
}

} // namespace
} // namespace vyn::utils
