// The toolkit's own ways of ending the run, made to leave the answer and the
// exit status as a script expects them.
#pragma once

namespace vyn::dialogs {

// Sends every log message to standard error, which would otherwise get the
// debug and info messages mixed into the answer, and turns the toolkit's
// report of an X protocol error into one line and status 255 (the toolkit
// would end with status 1, a "No"). Call it before anything can log.
void routeToolkitLogs();

// Makes a lost connection to the display one line and status 255. Call it
// once the display is open: the toolkit installs its own handler then.
void reportLostDisplay();

} // namespace vyn::dialogs
