// Start-up: the command line, the toolkit, the theme, then one dialog.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <string>

#include <giomm/init.h>
#include <glibmm/error.h>
#include <glibmm/init.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>

#include "dialogs/dialogs.h"
#include "dialogs/frame.h"
#include "dialogs/platform.h"
#include "dialogs/theme.h"
#include "dialogs/toolkit_errors.h"

namespace vyn::dialogs {

namespace {

const char *const usageText =
    "Usage: Vyn-dialogs <dialog> [options] [rows...]\n"
    "\n"
    "Shows one dialog for a shell script and reports the answer. Dialogs:\n"
    "  --info | --warning | --error | --question   message dialogs\n"
    "  --progress        read percentages (\"NN\") and labels (\"# text\") on "
    "stdin\n"
    "  --file-selection  print the chosen path(s) to stdout\n"
    "  --entry           print the entered text to stdout\n"
    "  --list            print the selected row(s) to stdout\n"
    "  --scale           print the chosen value to stdout\n"
    "\n"
    "Common options: --title= --text= --width= --height= --ok-label=\n"
    "  --cancel-label= --timeout= --no-wrap --no-markup\n"
    "--progress:  --percentage= --pulsate --auto-close --auto-kill "
    "--no-cancel\n"
    "--file-selection:  --save --directory --multiple --separator= "
    "--filename=\n"
    "  --file-filter=\"Name | *.ext *.ext2\" (repeatable) --confirm-overwrite\n"
    "--entry:  --entry-text= --hide-text\n"
    "--list:  --column= (repeatable) --checklist --radiolist --multiple\n"
    "  --print-column=N|ALL --hide-column=N --hide-header --separator=\n"
    "--scale:  --value= --min-value= --max-value= --step=\n"
    "\n"
    "Exit status: 0 OK/yes, 1 cancel/no/closed, 5 timeout, 255 error.\n";

[[noreturn]] void fail(const std::string &message) {
  std::exit(printError(message));
}

void setKind(Args &args, Kind kind) {
  if (args.kind != Kind::None && args.kind != kind)
    fail("only one dialog type can be given");
  args.kind = kind;
}

// strtol rules in base 10; the number must fill the whole text.
bool readInt(const std::string &text, int &result) {
  if (text.empty())
    return false;
  char *end = nullptr;
  errno = 0;
  const long number = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0')
    return false;
  result = number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : number;
  return true;
}

Args parse(int argc, char **argv) {
  Args args;
  int index = 1;
  std::string name;
  std::string inlineValue;
  bool hasValue = false;

  auto takeValue = [&]() -> std::string {
    if (hasValue)
      return inlineValue;
    if (index + 1 >= argc)
      fail("option --" + name + " requires a value");
    return argv[++index];
  };
  auto takeInt = [&]() -> int {
    const std::string text = takeValue();
    int number = 0;
    if (!readInt(text, number))
      fail("invalid number for --" + name + ": " + text);
    return number;
  };
  // The number, and the number times multiple, must be finite.
  auto takeDouble = [&](double multiple = 1) -> double {
    const std::string text = takeValue();
    char *end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // A slider has no place for NaN or infinity, which strtod also gives
    // for a number beyond the double range.
    if (text.empty() || end == text.c_str() || *end != '\0' ||
        !std::isfinite(number * multiple))
      fail("invalid number for --" + name + ": " + text);
    return number;
  };
  auto forbidValue = [&] {
    if (hasValue)
      fail("option --" + name + " does not take a value");
  };

  auto dialog = [&](Kind kind) {
    return [&, kind] {
      forbidValue();
      setKind(args, kind);
    };
  };
  auto flag = [&](bool &field) {
    return [&] {
      forbidValue();
      field = true;
    };
  };
  auto text = [&](Glib::ustring &field) {
    return [&] { field = takeValue(); };
  };
  auto texts = [&](std::vector<Glib::ustring> &field) {
    return [&] { field.emplace_back(takeValue()); };
  };
  auto integer = [&](int &field) { return [&] { field = takeInt(); }; };
  auto real = [&](double &field) { return [&] { field = takeDouble(); }; };
  auto ignoredFlag = [&] { forbidValue(); };
  auto ignoredText = [&] { takeValue(); };

  const std::map<std::string, std::function<void()>> options = {
      {"info", dialog(Kind::Info)},
      {"warning", dialog(Kind::Warning)},
      {"error", dialog(Kind::Error)},
      {"question", dialog(Kind::Question)},
      {"progress", dialog(Kind::Progress)},
      {"file-selection", dialog(Kind::FileSelection)},
      {"entry", dialog(Kind::Entry)},
      {"list", dialog(Kind::List)},
      {"scale", dialog(Kind::Scale)},
      {"title", text(args.title)},
      {"text", text(args.text)},
      {"width", integer(args.width)},
      {"height", integer(args.height)},
      {"ok-label", text(args.okLabel)},
      {"cancel-label", text(args.cancelLabel)},
      {"timeout", integer(args.timeout)},
      {"no-wrap", flag(args.noWrap)},
      {"no-markup", flag(args.noMarkup)},
      {"percentage", integer(args.percentage)},
      {"pulsate", flag(args.pulsate)},
      {"auto-close", flag(args.autoClose)},
      {"auto-kill", flag(args.autoKill)},
      {"no-cancel", flag(args.noCancel)},
      {"save", flag(args.save)},
      {"directory", flag(args.directory)},
      {"multiple", flag(args.multiple)},
      {"confirm-overwrite", flag(args.confirmOverwrite)},
      {"filename", text(args.filename)},
      {"file-filter", texts(args.fileFilters)},
      {"separator", text(args.separator)},
      {"entry-text", text(args.entryText)},
      {"hide-text", flag(args.hideText)},
      {"column", texts(args.columns)},
      {"checklist", flag(args.checklist)},
      {"radiolist", flag(args.radiolist)},
      {"hide-header", flag(args.hideHeader)},
      {"print-column",
       [&] {
         const std::string value = takeValue();
         if (value == "ALL" || value == "all") {
           args.printColumn = 0;
         } else if (!readInt(value, args.printColumn) || args.printColumn < 1) {
           fail("invalid value for --print-column: " + value);
         }
       }},
      {"hide-column", [&] { args.hideColumns.push_back(takeInt()); }},
      {"value", real(args.value)},
      {"min-value", real(args.minValue)},
      {"max-value", real(args.maxValue)},
      // The slider pages by ten steps: a page beyond the double range would
      // be infinite, as a step beyond it is.
      {"step", [&] { args.step = takeDouble(10); }},
      {"modal", ignoredFlag},
      {"ellipsize", ignoredFlag},
      {"no-selection", ignoredFlag},
      {"window-icon", ignoredText},
      {"icon-name", ignoredText},
      {"icon", ignoredText},
      {"display", ignoredText},
      {"class", ignoredText},
      {"name", ignoredText},
      {"attach", ignoredText},
      {"width-chars", ignoredText},
  };

  for (; index < argc; ++index) {
    const std::string argument = argv[index];
    if (argument.size() <= 2 || argument.compare(0, 2, "--") != 0) {
      args.rows.emplace_back(argument);
      continue;
    }
    name = argument.substr(2);
    const std::size_t equals = name.find('=');
    hasValue = equals != std::string::npos;
    inlineValue = hasValue ? name.substr(equals + 1) : std::string();
    if (hasValue)
      name.erase(equals);

    if (name == "help" || name == "usage" || name == "help-all")
      std::exit(printText(usageText));
    if (name == "version")
      std::exit(printText("Vyn-dialogs\n"));
    const auto option = options.find(name);
    if (option == options.end())
      fail("unknown option --" + name);
    option->second();
  }
  return args;
}

int dispatch(const Args &args) {
  switch (args.kind) {
  case Kind::Progress:
    return runProgress(args);
  case Kind::FileSelection:
    return runFileSelection(args);
  case Kind::Entry:
    return runEntry(args);
  case Kind::List:
    return runList(args);
  case Kind::Scale:
    return runScale(args);
  default:
    return runMessage(args);
  }
}

int run(int argc, char **argv) {
  const Args args = parse(argc, argv);
  if (args.kind == Kind::None) {
    std::fputs(usageText, stderr);
    return 255;
  }

  char *programName = argc > 0 ? argv[0] : const_cast<char *>("Vyn-dialogs");
  char *toolkitArgv[] = {programName, nullptr};
  char **toolkitArgvPointer = toolkitArgv;
  int toolkitArgc = 1;

  Glib::init();
  Gio::init();
  // The toolkit would end the process with status 1 itself, which a script
  // reads as "No".
  if (!gtk_init_check(&toolkitArgc, &toolkitArgvPointer)) {
    const char *display = std::getenv("DISPLAY");
    return printError(std::string("cannot open display: ") +
                      (display ? display : ""));
  }
  Gtk::Main toolkit(toolkitArgc, toolkitArgvPointer, true);
  reportLostDisplay();
  applyTheme(programName);
  return dispatch(args);
}

} // namespace

} // namespace vyn::dialogs

int main(int argc, char **argv) {
  using namespace vyn::dialogs;
  routeToolkitLogs();
  platform::reopenClosedStandardStreams();
  keepAnswerStream();
  // Whatever ends the run early (a reader thread that cannot start, memory
  // running out) is an error like any other, not an abort.
  try {
    return run(argc, argv);
  } catch (const Glib::Error &error) {
    return printError(error.what().c_str());
  } catch (const std::exception &error) {
    return printError(error.what());
  } catch (...) {
    return printError("unexpected error");
  }
}
