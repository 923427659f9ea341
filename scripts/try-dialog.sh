#!/usr/bin/env bash
# Shows a question from the freshly built program and prints its answer.
# Without a display it starts a private X server and says how to look at it.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
program="$here/build/Vyn-dialogs"

if [ -z "${DISPLAY:-}" ]; then
  echo "No display: running under a private Xvfb; it answers itself after 5 s."
  echo "(To see it, run: xvfb-run -s '-screen 0 1280x1024x24' $program --question --text='Go on?')"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
    "$program" --question --title="Vyn-dialogs" --text="Vyn-dialogs is built. Go on?" --timeout=5
fi
"$program" --question --title="Vyn-dialogs" --text="Vyn-dialogs is built. Go on?"
status=$?
echo "exit status: $status (0 Yes, 1 No or closed, 5 timeout)"
