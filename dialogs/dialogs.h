// The parsed command line and the dialog runners. Each runner builds one
// dialog from the command line, runs it and returns the exit status.
#pragma once

#include <cstdint>
#include <vector>

#include <glibmm/ustring.h>

namespace vyn::dialogs {

enum class Kind : std::int32_t {
  None = 0,
  Info = 1,
  Warning = 2,
  Error = 3,
  Question = 4,
  Progress = 5,
  FileSelection = 6,
  Entry = 7,
  List = 8,
  Scale = 9,
};

// Texts hold the argument bytes as they came: UTF-8, not validated.
struct Args {
  Kind kind = Kind::None;
  Glib::ustring title;
  Glib::ustring text;
  Glib::ustring okLabel;
  Glib::ustring cancelLabel;
  int width = -1;
  int height = -1;
  int timeout = 0;
  bool noWrap = false;
  bool noMarkup = false;
  int percentage = 0;
  bool pulsate = false;
  bool autoClose = false;
  bool autoKill = false;
  bool noCancel = false;
  bool save = false;
  bool directory = false;
  bool multiple = false;
  bool confirmOverwrite = false;
  Glib::ustring filename;
  std::vector<Glib::ustring> fileFilters;
  Glib::ustring entryText;
  bool hideText = false;
  std::vector<Glib::ustring> columns;
  bool checklist = false;
  bool radiolist = false;
  bool hideHeader = false;
  int printColumn = 1; // 0 stands for all columns
  std::vector<int> hideColumns;
  std::vector<Glib::ustring> rows;
  double value = 0;
  double minValue = 0;
  double maxValue = 100;
  double step = 1;
  Glib::ustring separator = "|";
};

// Exit statuses: 0 OK or Yes, 1 Cancel, No or closed, 5 timed out, 255 error.
int runMessage(const Args &args);
int runProgress(const Args &args);
int runFileSelection(const Args &args);
int runEntry(const Args &args);
int runList(const Args &args);
int runScale(const Args &args);

} // namespace vyn::dialogs
