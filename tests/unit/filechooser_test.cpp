/*
 * Checks how one filter text is split into a display name and a list of file patterns, comparing
 * raw bytes so that the handling of blanks and of invalid UTF-8 shows.
 */
#include <gtest/gtest.h>

#include "dialogs/filechooser.h"

namespace vyn::dialogs {
namespace {

// The first bar divides the text, and later bars belong to the patterns. Spaces and tabs around
// the name go, but a line feed stays. A blank name is replaced by the whole text, bar included,
// while the patterns are still read: " | *.ext" keeps "*.ext". Without patterns, "*" stands in.
TEST(ParseFileFilter, SplitsNameAndPatterns) {
  using Patterns = std::vector<std::string>;
  const struct {
    const char *text;
    const char *name;
    Patterns patterns;
  } cases[] = {
      {"Name | *.ext *.ext2", "Name", {"*.ext", "*.ext2"}},
      {"Name", "Name", {"*"}},
      {"|", "|", {"*"}},
      {"", "", {"*"}},
      {" | *.ext", " | *.ext", {"*.ext"}},
      {"\t \t|*.a", "\t \t|*.a", {"*.a"}},
      {"Raw|*.a|*.b", "Raw", {"*.a|*.b"}},
      {"Raw|*.a | *.b", "Raw", {"*.a", "|", "*.b"}},
      {" \tName\t |*.a", "Name", {"*.a"}},
      {"Name\n|*.a", "Name\n", {"*.a"}},
      {"Name|", "Name", {"*"}},
      {"Name| \t\n\r\v\f", "Name", {"*"}},
      {"Name|\t*.a\n\n*.b\r\v\f*.c ", "Name", {"*.a", "*.b", "*.c"}},
      {"Bilder \xc3\xa9 | *.\xc3\xa9", "Bilder \xc3\xa9", {"*.\xc3\xa9"}},
      {"Bad \xff|*.x", "Bad \xef\xbf\xbd", {"*.x"}},
      {"\xff", "\xef\xbf\xbd", {"*"}},
      {"  Two  words  |*", "Two  words", {"*"}},
  };
  for (const auto &c : cases) {
    const FileFilterParts parsed = parseFileFilter(c.text);
    EXPECT_EQ(parsed.name.raw(), c.name) << "filter: " << c.text;
    Patterns patterns;
    for (const Glib::ustring &pattern : parsed.patterns)
      patterns.push_back(pattern.raw());
    EXPECT_EQ(patterns, c.patterns) << "filter: " << c.text;
  }
}

} // namespace
} // namespace vyn::dialogs
