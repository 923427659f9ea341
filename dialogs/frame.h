// What every dialog shares: the dialog text and its label, the timeout, the
// frame that a runner builds its dialog in, the mapping of the dialog's
// response to the exit status and the printing of the result line.
#pragma once

#include <string>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/container.h>
#include <gtkmm/dialog.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "dialogs/dialogs.h"

namespace vyn::dialogs {

// The response that a dialog gives itself when --timeout runs out.
constexpr int RESPONSE_TIMEOUT = 5;

// Translates backslash-n, backslash-t and a doubled backslash; every other
// byte, a lone backslash included, passes unchanged.
Glib::ustring unescape(const Glib::ustring &text);

// The dialog text as a label shows it: unescaped, and with bytes that are not
// UTF-8 replaced, since the toolkit would warn about them and drop the text.
Glib::ustring shownText(const Glib::ustring &text);

// What a title or button label shows: the given text, with bytes that are not
// UTF-8 replaced since the toolkit would warn and show nothing, or fallback
// when none was given.
Glib::ustring labelOr(const Glib::ustring &given,
                      const Glib::ustring &fallback);

// True when markup is allowed and Pango parses the text as markup.
bool useMarkup(const Args &args, const Glib::ustring &text);

// Shows a dialog text (--text or a progress "#" line) on a label: unescaped,
// as markup when it parses as such, wrapped as breakLongWords says.
void showDialogText(Gtk::Label &label, const Args &args,
                    const Glib::ustring &given);

// Packs the dialog text as the first child of box; null when it is empty.
Gtk::Label *makeLabel(const Args &args, Gtk::Box &box);

// Turns off line wrapping on every label inside container, at any depth.
void unwrapLabels(Gtk::Container &container);

// Lets a wrapped label break a word inside when the word is wider than any
// line its screen leaves room for; every other text wraps between words as
// plain word wrapping does. The text and what it reads as stay unchanged.
// Called again whenever the label's text changes.
void breakLongWords(Gtk::Label &label);
// The same for every label inside container, at any depth.
void breakLongWords(Gtk::Container &container);

// Makes the dialog answer itself with RESPONSE_TIMEOUT after --timeout,
// closing whatever boxes the toolkit has opened over it. The slot holds the
// dialog by reference and is not tracked: the caller disconnects the returned
// connection when the dialog's run ends (runFrame does).
sigc::connection setupTimeout(Gtk::Dialog &dialog, const Args &args);

// The frame, in the order a runner takes it:
// title (or defaultTitle), the size rule and centring.
void frameWindow(Gtk::Window &window, const Args &args,
                 const Glib::ustring &defaultTitle);
// Content-area spacing and border, then the dialog text label.
Gtk::Label *frameContent(Gtk::Dialog &dialog, const Args &args);
// Cancel then OK (okDefault unless --ok-label), OK the default response.
void addCancelOk(Gtk::Dialog &dialog, const Args &args,
                 const Glib::ustring &okDefault = "_OK");
// Arms the timeout, shows the dialog and runs its modal loop; the timeout
// ends with the run.
int runFrame(Gtk::Dialog &dialog, const Args &args);

enum class Accept { OkOrYes, OkOnly };
// 0 for an accepted response, 5 for the timeout, 1 for anything else.
int exitStatus(int response, Accept accept = Accept::OkOrYes);

// Keeps the process's standard output for the answer alone and gives
// descriptor 1 to standard error, so that what libraries print there on
// their own cannot mix into the answer; a reader that has gone becomes an
// error to report. Call it once, early in main, with the three standard
// descriptors open.
void keepAnswerStream();

// Writes "Vyn-dialogs: " and the message as one line to standard error.
// Returns 255, the exit status of an error.
int printError(const std::string &message);

// Writes the whole result line to the answer's stream. Returns the exit
// status: 0, or 255 with a message when the answer could not be written.
int printResult(const Glib::ustring &line);
int printResult(int value);
// The same for a text that holds its own line ends (the usage text).
int printText(const char *text);

} // namespace vyn::dialogs
