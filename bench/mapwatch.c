/* Starts a program on the X display and reports how long it took until its
 * first top-level window was mapped, then ends it and reports its peak
 * resident memory:  mapwatch PROGRAM [ARGS...]
 * Prints "map_ms=<float> maxrss_kb=<int>" on stdout. */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

#define WINDOW_GONE (-2)

/* A program that ends as soon as it has mapped (the floor does) may destroy
 * its window before the window's owner can be asked: Xlib's default handler
 * would end the measurement on that BadWindow. */
static int window_gone = 0;
static int note_x_error(Display* display, XErrorEvent* error) {
  (void)display;
  if (error->error_code == BadWindow)
    window_gone = 1;
  return 0;
}

static long window_pid(Display* display, Window window) {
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

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: mapwatch PROGRAM [ARGS...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "mapwatch: cannot open display\n");
    return 2;
  }
  XSetErrorHandler(note_x_error);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const double start = now_ms();
  pid_t child = fork();
  if (child == 0) {
    close(ConnectionNumber(display));
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  double mapped = -1;
  /* Only the child maps windows on this private display, so a window that
   * is already gone was the child's. */
  while (mapped < 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != MapNotify)
      continue;
    const double at = now_ms() - start;
    const long pid = window_pid(display, event.xmap.window);
    if (pid == child || pid == WINDOW_GONE)
      mapped = at;
  }
  kill(child, SIGTERM);
  int status;
  struct rusage usage;
  wait4(child, &status, 0, &usage);
  printf("map_ms=%.3f maxrss_kb=%ld\n", mapped, usage.ru_maxrss);
  return 0;
}
