// The list's pieces that need no window: which columns a chosen row prints
// and the answer line.
#pragma once

#include <vector>

#include <glibmm/ustring.h>

namespace vyn::dialogs {

// The cells of one row, by list column (index 0 is list column 1); the
// toggle column of a check or radio list reads empty.
using RowCells = std::vector<Glib::ustring>;

// The list columns (from 1) whose cells make a chosen row's text, for a
// --print-column (0 for all) of a list of columnCount columns.
std::vector<int> printedColumns(int columnCount, bool withToggles,
                                int printColumn);

// The chosen rows' cells in those columns, all joined by the separator.
Glib::ustring outputLine(const std::vector<RowCells> &chosen,
                         const std::vector<int> &columns,
                         const Glib::ustring &separator);

} // namespace vyn::dialogs
