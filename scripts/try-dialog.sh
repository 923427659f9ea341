#!/usr/bin/env bash
# Shows a question from the freshly built program and prints its answer.
# Without a display it runs the question on a private X server, where it
# answers itself after five seconds.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
program="$here/build/Vyn-dialogs"
question=(--question --title="Vyn-dialogs" --text="Vyn-dialogs is built. Go on?")

if [ -n "${DISPLAY:-}" ]; then
  "$program" "${question[@]}"
  status=$?
else
  echo "No display: showing the question on a private Xvfb for 5 seconds."
  echo "On a desktop, run: $program --question --text='Go on?'"
  # The private session bus reports its own start-up on stderr; that is not
  # the program's output.
  NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
    "$program" "${question[@]}" --timeout=5 2> >(grep -v '^dbus-daemon' >&2)
  status=$?
fi
echo "exit status: $status (0 Yes, 1 No or closed, 5 timed out)"
