#include <gtest/gtest.h>

#include "dialogs/list.cpp"

namespace vyn::dialogs {
namespace {

TEST(Displayable, KeepsValidTextAndReplacesEachInvalidSequence) {
  const struct {
    const char *in;
    const char *out;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
      {"", ""},
      {"x\xffy", "x\xef\xbf\xbdy"},
      {"caf\xc3", "caf\xef\xbf\xbd"},
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const auto &c : cases) {
    const Glib::ustring shown = displayable(c.in);
    EXPECT_EQ(shown.raw(), c.out) << "input: " << c.in;
    EXPECT_TRUE(shown.validate());
  }
}

TEST(OutputLine, OneSeparatorJoinsFieldsAndRows) {
  const std::vector<RowCells> rows = {
      {"", "a", "1"}, {"", "b", "2"}, {"", "c", "3"}};
  const struct {
    bool withToggles;
    int printColumn;
    const char *line;
  } cases[] = {
      {true, 1, "a|b|c"}, {true, 2, "a|b|c"},
      {true, 3, "1|2|3"}, {true, 0, "a|1|b|2|c|3"},
      {true, 4, "||"},    {false, 0, "|a|1||b|2||c|3"},
      {false, 1, "||"},   {false, 3, "1|2|3"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(
        outputLine(rows, printedColumns(3, c.withToggles, c.printColumn), "|")
            .raw(),
        c.line)
        << "toggles " << c.withToggles << ", print column " << c.printColumn;
  EXPECT_EQ(outputLine({}, printedColumns(3, true, 0), "|").raw(), "");
}

} // namespace
} // namespace vyn::dialogs
