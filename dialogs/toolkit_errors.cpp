// The log writer and the handler of a lost display.
#include "dialogs/toolkit_errors.h"

#include "dialogs/frame.h"

#include <cstring>
#include <string>

#include <gdk/gdk.h>
#include <glib.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#include <unistd.h>
#endif

namespace vyn::dialogs {

namespace {

#ifdef GDK_WINDOWING_X11

[[noreturn]] void endWithError(const std::string &what) {
  // Not exit(): handlers run at exit would talk to the broken display.
  _exit(printError(what));
}

std::string fieldText(const GLogField &field) {
  const auto *text = static_cast<const char *>(field.value);
  return field.length < 0
             ? std::string(text)
             : std::string(text, static_cast<std::size_t>(field.length));
}

// The name of the error in the toolkit's report, or "" when the report
// reads otherwise.
std::string xErrorName(const std::string &report) {
  const std::string opening = "The error was '";
  const std::size_t start = report.find(opening);
  if (start == std::string::npos)
    return "";
  const std::size_t end = report.find("'.", start);
  return end == std::string::npos ? ""
                                  : report.substr(start + opening.size(),
                                                  end - start - opening.size());
}

// The toolkit reports an X protocol error that nobody expected with a
// warning and then ends the process with status 1; the warning is the one
// moment the program gets to say what happened and choose the status.
void endOnXError(const GLogField *fields, gsize count) {
  std::string domain;
  std::string message;
  for (gsize i = 0; i < count; ++i) {
    if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0)
      domain = fieldText(fields[i]);
    else if (std::strcmp(fields[i].key, "MESSAGE") == 0)
      message = fieldText(fields[i]);
  }
  if (domain != "Gdk" ||
      message.find("received an X Window System error") == std::string::npos)
    return;
  const std::string name = xErrorName(message);
  endWithError(name.empty() ? "X Window System error"
                            : "X Window System error: " + name);
}

int endOnLostDisplay(Display *display) {
  endWithError(std::string("lost the connection to the display ") +
               DisplayString(display));
}

#endif

GLogWriterOutput writeLog(GLogLevelFlags level, const GLogField *fields,
                          gsize count, gpointer) {
#ifdef GDK_WINDOWING_X11
  endOnXError(fields, count);
#endif
  return g_log_writer_default(level, fields, count, nullptr);
}

} // namespace

void routeToolkitLogs() {
  g_log_writer_default_set_use_stderr(TRUE);
  g_log_set_writer_func(writeLog, nullptr, nullptr);
}

void reportLostDisplay() {
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(gdk_display_get_default()))
    XSetIOErrorHandler(endOnLostDisplay);
#endif
}

} // namespace vyn::dialogs
