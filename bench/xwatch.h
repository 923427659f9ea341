/* What the window watchers of bench/ share: a monotonic clock in
 * milliseconds and the process that owns a window. */
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <time.h>

static inline double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

#define WINDOW_GONE (-2)

/* A program that ends as soon as it has mapped (the floor does) may destroy
 * its window before the window's owner can be asked: Xlib's default handler
 * would end the measurement on that BadWindow. */
static int window_gone = 0;
static inline int note_x_error(Display* display, XErrorEvent* error) {
  (void)display;
  if (error->error_code == BadWindow)
    window_gone = 1;
  return 0;
}

static inline long window_pid(Display* display, Window window) {
  Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
  if (pid_atom == None)
    return -1;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = NULL;
  long pid = -1;
  window_gone = 0;
  if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data && count == 1)
    pid = *(unsigned long*)data;
  if (data)
    XFree(data);
  return window_gone ? WINDOW_GONE : pid;
}
