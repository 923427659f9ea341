/*
 * Checks which cells of the chosen rows are printed and how the separator joins them into one
 * line.
 */
#include <gtest/gtest.h>

#include "dialogs/list.h"

namespace vyn::dialogs {
namespace {

// Cell 0 is the toggle's: with toggles, column 0 prints the other cells and column 1 gives the
// same as 2. Column 4 has no cell, so three empty fields leave "||".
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
